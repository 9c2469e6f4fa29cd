// Loading type libraries from library files: what a loaded library says about
// itself, the files that carry none, and how long the file stays loaded.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "MivoraFileHelper.h"
#include "temp_profile.h"
#include "typelib_test_support.h"

namespace zyvo::testing {
namespace {

// Loads type libraries through LoadTypeLib and checks what they report, which files are refused
// and how long the file stays in the process. The lifetime tests ask the dynamic loader:
// RTLD_NOLOAD gives a handle only for a file that is already loaded and loads nothing itself, and
// that handle is closed again because a successful dlopen adds a reference even then.
// CurrentFolder changes a setting of the whole process, so the lookups of bare file names run
// while such an object is in scope.
bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Changes the current folder for one test.
class CurrentFolder {
 public:
  // The old folder is saved before the change. If the change throws, the destructor does not run,
  // and the current folder is still the old one.
  explicit CurrentFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(LoadTypeLib, ServesTheLibrarysAttributes) {
  ComPtr<ITypeLib> library = LoadTypeLibrary(ProjectTypeLibraryPath());
  ASSERT_TRUE(library);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, LIBID_MivoraFileHelperLib);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  EXPECT_EQ(attributes->lcid, LOCALE_NEUTRAL);
  EXPECT_EQ(attributes->syskind, SYS_WIN64);
  EXPECT_EQ(attributes->wLibFlags, 0);
  library->ReleaseTLibAttr(attributes);
}

TEST(LoadTypeLib, DocumentsTheLibraryAtIndexMinusOne) {
  ComPtr<ITypeLib> library = LoadTypeLibrary(ProjectTypeLibraryPath());
  ASSERT_TRUE(library);
  Bstr name, doc;
  BSTR helpFile = reinterpret_cast<BSTR>(std::uintptr_t{2});  // must be overwritten
  // Starts above zero, so that the 0 expected below must have been written by the call.
  DWORD helpContext = 99;
  ASSERT_EQ(library->GetDocumentation(-1, name.Out(), doc.Out(), &helpContext, &helpFile), S_OK);
  EXPECT_EQ(name.View(), u"MivoraFileHelperLib");
  EXPECT_EQ(doc.View(), u"MivoraFileHelper 1.0 Type Library");
  EXPECT_EQ(helpContext, 0u);
  EXPECT_EQ(helpFile, nullptr) << "the library names no help file";

  // Each out pointer is optional.
  Bstr onlyDoc;
  ASSERT_EQ(library->GetDocumentation(-1, nullptr, onlyDoc.Out(), nullptr, nullptr), S_OK);
  EXPECT_EQ(onlyDoc.View(), u"MivoraFileHelper 1.0 Type Library");
}

TEST(LoadTypeLib, RefusesFilesThatCarryNoTypeLibrary) {
  TempProfile profile;
  const std::string text = profile.Path("notes.txt");
  std::ofstream(text) << "not a library\n";
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", profile.Path("missing.so")},
      {"text file", text},
      {"folder", profile.root()},
      {"library without tables", NoTypeLibraryPath()},
  };
  for (const auto& c : cases) {
    ITypeLib* library = reinterpret_cast<ITypeLib*>(std::uintptr_t{1});  // must be overwritten
    EXPECT_EQ(LoadTypeLib(Utf8ToUtf16(c.path).c_str(), &library), TYPE_E_CANTLOADLIBRARY) << c.what;
    EXPECT_EQ(library, nullptr) << c.what;
  }
  EXPECT_FALSE(IsLoaded(NoTypeLibraryPath())) << "a refused library is unloaded again";
}

TEST(LoadTypeLib, RejectsNullArguments) {
  ITypeLib* library = nullptr;
  EXPECT_EQ(LoadTypeLib(nullptr, &library), E_INVALIDARG);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(LoadTypeLib(Utf8ToUtf16(ProjectTypeLibraryPath()).c_str(), nullptr), E_INVALIDARG);
}

TEST(LoadTypeLib, TakesABareFileNameFromTheCurrentFolderOnly) {
  const std::filesystem::path path = ProjectTypeLibraryPath();
  const std::u16string bareName = Utf8ToUtf16(path.filename().string());
  TempProfile profile;
  ComPtr<ITypeLib> library;
  {
    // The runtime's own library folder is where the file is, but it is not searched.
    CurrentFolder elsewhere(profile.root());
    EXPECT_EQ(LoadTypeLib(bareName.c_str(), library.ReleaseAndGetAddressOf()), TYPE_E_CANTLOADLIBRARY);
  }
  // The inner block has already gone back to the starting folder, so this object saves that folder
  // and not the profile's.
  CurrentFolder here(path.parent_path().string());
  ASSERT_EQ(LoadTypeLib(bareName.c_str(), library.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(library->GetTypeInfoCount(), 39u);
}

TEST(LoadTypeLib, KeepsTheFileLoadedWhileTheLibraryOrOneOfItsTypesIsHeld) {
  const std::string path = SampleTypeLibraryPath();
  // The later checks mean something only if nothing in the process holds the file yet. A reference
  // leaked by an earlier test shows up here and not at the end.
  ASSERT_FALSE(IsLoaded(path));
  ComPtr<ITypeLib> library = LoadTypeLibrary(path);
  ASSERT_TRUE(library);
  EXPECT_TRUE(IsLoaded(path));

  ComPtr<ITypeInfo> type;
  ASSERT_EQ(library->GetTypeInfo(0, type.GetAddressOf()), S_OK);
  // From here on the type is the only thing the test holds, so the file stays loaded only if the
  // type keeps its library alive.
  library.Reset();
  EXPECT_TRUE(IsLoaded(path)) << "a type holds its library";
  EXPECT_EQ(NameOf(type.Get()), u"sampleColour");

  ComPtr<ITypeLib> containing;
  // The type was fetched at index 0 and must report that position; the 7 shows that the call wrote
  // it.
  UINT index = 7;
  ASSERT_EQ(type->GetContainingTypeLib(containing.GetAddressOf(), &index), S_OK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(containing->GetTypeInfoCount(), 4u);
  // GetContainingTypeLib handed out a reference of its own, so both this and the type have to go
  // before the file can be unloaded.
  containing.Reset();
  type.Reset();
  EXPECT_FALSE(IsLoaded(path)) << "the last release unloads the file";
}

TEST(LoadTypeLib, LoadsTheSameFileTwiceIndependently) {
  const std::string path = SampleTypeLibraryPath();
  ComPtr<ITypeLib> first = LoadTypeLibrary(path), second = LoadTypeLibrary(path);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  // Each load has its own hold on the file, so releasing the first library must leave the tables
  // of the second readable.
  first.Reset();
  EXPECT_TRUE(IsLoaded(path));
  EXPECT_EQ(second->GetTypeInfoCount(), 4u);
}

}  // namespace
}  // namespace zyvo::testing
