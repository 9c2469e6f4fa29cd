// Shared ground of the class-loading tests: the paths of the test libraries,
// registering a class's in-process server in a throw-away profile, and asking
// the dynamic loader whether a library is loaded.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "temp_profile.h"
#include "test_server.h"
#include "zyvo/component.h"
#include "zyvo/registry.h"

#include "build_paths.h"

namespace zyvo::testing {

inline std::string TestServerPath() { return BuildLibrary(ZYVO_TEST_SERVER_FILE); }
inline std::string PinnedServerPath() { return BuildLibrary(ZYVO_TEST_PINNED_SERVER_FILE); }
inline std::string PlainLibraryPath() { return BuildLibrary(ZYVO_TEST_PLAIN_FILE); }

// Loaded right now? (RTLD_NOLOAD only looks; the reference it returns is given back.)
inline bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// The test server's count of DllGetClassObject calls; -1 when it is not loaded.
inline LONG TestServerRequests() {
  void* handle = dlopen(TestServerPath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return -1;
  auto count = reinterpret_cast<TestServerRequestCountFunction>(dlsym(handle, kTestServerRequestCountName));
  const LONG requests = count ? count() : -1;
  dlclose(handle);
  return requests;
}

inline std::u16string ServerKeyName(const char16_t* classesRoot, REFCLSID clsid) {
  OLECHAR braced[39];
  StringFromGUID2(clsid, braced, 39);
  return std::u16string(classesRoot) + u"\\CLSID\\" + braced + u"\\InprocServer32";
}

// Creates root\Software\Classes\CLSID\{clsid}\InprocServer32; when type is not
// REG_NONE, sets its default value to the given bytes.
inline void RegisterServerValue(HKEY root, REFCLSID clsid, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(root, ServerKeyName(u"Software\\Classes", clsid).c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (type != REG_NONE) {
    EXPECT_EQ(RegSetValueEx(key, nullptr, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }
  RegCloseKey(key);
}

inline void RegisterServer(REFCLSID clsid, const std::string& path, HKEY root = HKEY_CURRENT_USER) {
  const std::u16string text(path.begin(), path.end());  // the build's paths are ASCII
  RegisterServerValue(root, clsid, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

// Each test gets its own profile with the test server registered for
// TestWidget, and must leave nothing of the server alive behind it.
class ClassLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterServer(CLSID_TestWidget, TestServerPath()); }
  void TearDown() override {
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded(TestServerPath())) << "a test left an object, factory or lock of the test server alive";
  }

  TempProfile profile_;
};

// A widget made through the runtime, or null with the failure recorded.
inline ITestWidget* CreateWidget(DWORD context = CLSCTX_INPROC_SERVER) {
  void* widget = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, context, IID_ITestWidget, &widget), S_OK);
  return static_cast<ITestWidget*>(widget);
}

inline LONG Sum(ITestWidget* widget, LONG a, LONG b) {
  LONG sum = 0;
  EXPECT_EQ(widget->Add(a, b, &sum), S_OK);
  return sum;
}

}  // namespace zyvo::testing
