// The help directory that registration records: the folder of the library's
// help file.
#include "typelib/help_directory.h"

#include "fake_type_library.h"
#include "typelib_test_support.h"

namespace zyvo::testing {
namespace {

// Checks how TypeLibHelpDirectory derives a folder from the help file that a library reports. The
// fake library supplies path spellings and a failing GetDocumentation, while the loaded sample and
// project libraries take the same call through real tables. The out string starts as "stale" where
// a value left over from before could otherwise go unnoticed.
TEST(TypeLibHelpDirectory, IsTheFolderOfTheHelpFile) {
  // Both kinds of slash separate folders, and the separator before the file name is dropped,
  // except that a file in the root keeps "/". A bare file name and a missing help file both give
  // an empty string with S_OK.
  const struct {
    const char16_t* helpFile;
    std::u16string directory;
  } cases[] = {
      {u"/usr/share/help/shapes/Shapes.chm", u"/usr/share/help/shapes"},
      {u"help/en/Shapes.chm", u"help/en"},
      {u"C:\\Help\\Shapes.chm", u"C:\\Help"},
      {u"/Shapes.chm", u"/"},
      {u"Shapes.chm", u""},
      {nullptr, u""},
  };
  for (const auto& c : cases) {
    FakeTypeLibrary library;
    library.helpFile = c.helpFile;
    std::u16string directory = u"stale";
    ASSERT_EQ(TypeLibHelpDirectory(&library, &directory), S_OK);
    EXPECT_EQ(directory, c.directory) << (c.helpFile ? Utf16ToUtf8(c.helpFile) : "no help file");
  }
}

TEST(TypeLibHelpDirectory, ReadsTheLibrariesOfThisBuild) {
  std::u16string directory;
  ASSERT_EQ(TypeLibHelpDirectory(LoadTypeLibrary(SampleTypeLibraryPath()).Get(), &directory), S_OK);
  EXPECT_EQ(directory, u"/usr/share/help/sample");
  ASSERT_EQ(TypeLibHelpDirectory(LoadTypeLibrary(ProjectTypeLibraryPath()).Get(), &directory), S_OK);
  EXPECT_EQ(directory, u"") << "the project's library names no help file";
}

TEST(TypeLibHelpDirectory, PassesOnTheLibrarysFailure) {
  FakeTypeLibrary library;
  library.helpFile = u"/usr/share/help/Shapes.chm";
  library.documentationResult = E_OUTOFMEMORY;
  std::u16string directory = u"stale";
  EXPECT_EQ(TypeLibHelpDirectory(&library, &directory), E_OUTOFMEMORY);
  // A failure clears the old text too.
  EXPECT_EQ(directory, u"");
  EXPECT_EQ(TypeLibHelpDirectory(nullptr, &directory), E_INVALIDARG);
}

}  // namespace
}  // namespace zyvo::testing
