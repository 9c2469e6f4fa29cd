// The library loader's shapes: LoadLibrary, GetProcAddress, FreeLibrary,
// GetModuleFileName and GetModuleHandleEx, on the test server library and on
// the program itself.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "class_loading_fixture.h"
#include "runtime/utf.h"
#include "zyvo/modules.h"

namespace zyvo::testing {
namespace {

// The string is built from the returned length, so a failed call, which returns 0, gives an empty
// string.
std::u16string FileOf(HMODULE module) {
  char16_t path[4096];
  const DWORD length = GetModuleFileName(module, path, 4096);
  return std::u16string(path, length);
}

// Resolves symbolic links, so that a build path and the loader's path for the same file compare
// equal. A path that cannot be resolved gives an empty string.
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : "";
}

TEST(Modules, LoadFindAndFreeALibrary) {
  const std::string path = TestServerPath();
  // The reference counting below starts from zero; a reference left by another test would keep the
  // library loaded after the last FreeLibrary.
  ASSERT_FALSE(IsLoaded(path));
  const HMODULE library = LoadLibrary(Utf8ToUtf16(path).c_str());
  ASSERT_NE(library, nullptr);
  EXPECT_TRUE(IsLoaded(path));
  // The handle is the same, but this call adds a second reference, which is why two FreeLibrary
  // calls follow.
  EXPECT_EQ(LoadLibrary(Utf8ToUtf16(path).c_str()), library) << "loaded again: the same handle";
  EXPECT_EQ(Utf16ToUtf8(FileOf(library)), Resolved(path));

  const auto count = reinterpret_cast<TestServerRequestCountFunction>(GetProcAddress(library, kTestServerRequestCountName));
  ASSERT_NE(count, nullptr);
  // The counter lives in the library and starts at 0 with each fresh load; LoadLibrary and
  // GetProcAddress do not call DllGetClassObject.
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(GetProcAddress(library, "NoSuchFunction"), nullptr);

  HMODULE holder = nullptr;
  // With the unchanged-refcount flag the lookup takes no reference. Without it the two FreeLibrary
  // calls below would not unload the library.
  ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<const void*>(count), &holder));
  EXPECT_EQ(holder, library) << "the module that holds the function";

  EXPECT_TRUE(FreeLibrary(library));
  EXPECT_TRUE(IsLoaded(path)) << "one reference is left";
  EXPECT_TRUE(FreeLibrary(library));
  EXPECT_FALSE(IsLoaded(path)) << "gone with its last reference";
}

TEST(Modules, TheProgramsOwnModule) {
  // FileOf is compiled into this program, so its address must lead to the program's module and not
  // to a loaded library.
  HMODULE program = nullptr;
  ASSERT_TRUE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<const void*>(&FileOf), &program));
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(Utf16ToUtf8(FileOf(program)), Resolved("/proc/self/exe"));
  EXPECT_EQ(Utf16ToUtf8(FileOf(nullptr)), Resolved("/proc/self/exe")) << "no module is the program";
}

TEST(Modules, Failures) {
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_EQ(LoadLibrary(Utf8ToUtf16(BuildLibrary("no-such-library.so")).c_str()), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetProcAddress(nullptr, "DllGetClassObject"), nullptr);

  // Starts as a non-null value so that the failed lookup can be seen to clear it.
  HMODULE module = reinterpret_cast<HMODULE>(1);
  int onTheStack = 0;
  EXPECT_FALSE(GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &onTheStack, &module));
  EXPECT_EQ(module, nullptr) << "no module holds a stack address";
  EXPECT_FALSE(GetModuleHandleEx(0, &onTheStack, &module)) << "only the address form";
}

TEST(Modules, AShortBufferGetsACutPath) {
  const HMODULE library = LoadLibrary(Utf8ToUtf16(TestServerPath()).c_str());
  ASSERT_NE(library, nullptr);
  const std::u16string full = FileOf(library);
  // The path must be longer than the buffer below, or nothing would be cut.
  ASSERT_GT(full.size(), 8u);
  char16_t path[8];
  // A cut path is reported as the full buffer size, 8, although only 7 characters and the
  // terminator fit. A caller can thus recognise the cut by a result equal to the size it passed.
  EXPECT_EQ(GetModuleFileName(library, path, 8), 8u);
  EXPECT_EQ(std::u16string(path), full.substr(0, 7)) << "cut, and terminated";
  EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
}  // namespace zyvo::testing
