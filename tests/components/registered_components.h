// A fixture for tests of the platform components: a throw-away profile in
// which the build's libzyvocomponents.so is registered for the machine, and
// objects created as the family's programs create them.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "build_paths.h"
#include "temp_profile.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace zyvo::testing {

inline std::string ComponentsLibraryPath() { return BuildLibrary("libzyvocomponents.so"); }

// Calls one of the library's entry points that take no argument.
inline HRESULT CallComponentsEntry(const char* name) {
  void* library = dlopen(ComponentsLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return CLASS_E_CLASSNOTAVAILABLE;
  auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(library, name));
  const HRESULT hr = entry ? entry() : CLASS_E_CLASSNOTAVAILABLE;
  dlclose(library);
  return hr;
}

class RegisteredComponents : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CallComponentsEntry("DllRegisterServer"), S_OK); }

  // Created with the class context, started with OleRun; empty on failure.
  template <class Interface>
  ComPtr<Interface> Create(REFCLSID clsid, DWORD context = CLSCTX_ALL) {
    ComPtr<Interface> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, context, InterfaceIdOf<Interface>::value,
                               object.ReleaseAndGetVoidAddressOf()),
              S_OK);
    if (object) {
      EXPECT_EQ(OleRun(object.Get()), S_OK);
    }
    return object;
  }

  TempProfile profile_;
};

inline std::vector<BYTE> BytesOf(const Variant& value) {
  std::vector<BYTE> bytes;
  SAFEARRAY* array = value.Get()->parray;
  void* data = nullptr;
  if (value.Type() != (VT_ARRAY | VT_UI1) || FAILED(SafeArrayAccessData(array, &data))) return bytes;
  bytes.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + array->rgsabound[0].cElements);
  SafeArrayUnaccessData(array);
  return bytes;
}

inline Variant VariantOf(const std::vector<BYTE>& bytes) {
  Variant value;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  value.Get()->vt = VT_ARRAY | VT_UI1;
  value.Get()->parray = array;
  return value;
}

}  // namespace zyvo::testing
