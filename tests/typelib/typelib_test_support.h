// Shared by the type library tests: where the test libraries are, loading
// them, and reading the texts of types back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_paths.h"
#include "runtime/utf.h"
#include "zyvo/com_ptr.h"
#include "zyvo/typelib.h"

namespace zyvo::testing {

inline std::string ProjectTypeLibraryPath() { return BuildLibrary(ZYVO_TEST_TYPELIB_FILE); }
inline std::string SampleTypeLibraryPath() { return BuildLibrary(ZYVO_TEST_SAMPLE_TYPELIB_FILE); }
inline std::string NoTypeLibraryPath() { return BuildLibrary(ZYVO_TEST_NO_TYPELIB_FILE); }

inline ComPtr<ITypeLib> LoadTypeLibrary(const std::string& path) {
  ComPtr<ITypeLib> library;
  EXPECT_EQ(LoadTypeLib(Utf8ToUtf16(path).c_str(), library.ReleaseAndGetAddressOf()), S_OK) << path;
  return library;
}

inline ComPtr<ITypeInfo> TypeOfGuid(ITypeLib* library, REFGUID guid) {
  ComPtr<ITypeInfo> type;
  EXPECT_EQ(library->GetTypeInfoOfGuid(guid, type.ReleaseAndGetAddressOf()), S_OK);
  return type;
}

// The name of a type (MEMBERID_NIL) or member; empty when it has none.
inline std::u16string NameOf(ITypeInfo* type, MEMBERID memid = MEMBERID_NIL) {
  Bstr name;
  EXPECT_EQ(type->GetDocumentation(memid, name.Out(), nullptr, nullptr, nullptr), S_OK);
  return std::u16string(name.View());
}

// A type's or member's help string, "(none)" when it has none.
inline std::u16string DocStringOf(ITypeInfo* type, MEMBERID memid = MEMBERID_NIL) {
  Bstr doc;
  EXPECT_EQ(type->GetDocumentation(memid, nullptr, doc.Out(), nullptr, nullptr), S_OK);
  return doc.Get() ? std::u16string(doc.View()) : u"(none)";
}

// What GetNames answers for a member, with room for every name.
inline std::vector<std::u16string> NamesOf(ITypeInfo* type, MEMBERID memid) {
  BSTR names[32] = {};
  UINT count = 0;
  EXPECT_EQ(type->GetNames(memid, names, 32, &count), S_OK);
  std::vector<std::u16string> result;
  for (UINT i = 0; i < count; ++i) {
    result.emplace_back(names[i], SysStringLen(names[i]));
    SysFreeString(names[i]);
  }
  return result;
}

}  // namespace zyvo::testing
