// Resource lookup on real libraries: the compiled sample script, the component
// library with its translations, and libraries whose tables must be ignored.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build_paths.h"
#include "resources/resources.h"

namespace zyvo::testing {
namespace {

using namespace zyvo::resources;

// A library loaded for one test and unloaded afterwards.
class Library {
 public:
  // RTLD_LOCAL keeps the exported symbols of one library from serving another, which matters
  // because several are loaded side by side. A failed load leaves handle_ null without a message,
  // so the tests assert module() themselves.
  explicit Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  // Once the last reference is closed the tables may be unmapped, so a Library must outlive the
  // pointers and views taken from it.
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  // A copy would close the same handle a second time.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  // The module handle is the dlopen handle under another type, and null if loading failed.
  HMODULE module() const { return reinterpret_cast<HMODULE>(handle_); }

 private:
  void* handle_;
};

// A file that cannot be read gives an empty string, not an error, so callers have to check the
// size.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ResourceLookup, StringsOfTheSampleLibrary) {
  const Library sample(BuildLibrary("zyvo_test_sample_resources.so"));
  ASSERT_TRUE(sample.module()) << dlerror();
  EXPECT_EQ(LoadString(sample.module(), 1), u"Plain");
  EXPECT_EQ(LoadString(sample.module(), 2), u"Tab\there, \"doubled\" and \"escaped\" quotes\r\nend");
  // The text has a NUL in the middle: 3 + 1 + 6 = 10 units. The length must be given, since a view
  // made from the bare pointer would end after "Nul".
  EXPECT_EQ(FindString(sample.module(), 3), std::u16string_view(u"Nul\0inside", 10));
  EXPECT_EQ(LoadString(sample.module(), 40000), u"Last");
  // An empty string exists; a missing one does not.
  EXPECT_EQ(FindString(sample.module(), 4), std::u16string_view());
  // These lie just outside or between the identifiers present (1 to 4 and 40000), where a search
  // in a sorted table is most likely to be off by one. LoadString answers a missing string with
  // empty text, so only FindString can tell missing from empty.
  for (UINT missing : {0u, 5u, 39999u, 40001u}) {
    EXPECT_FALSE(FindString(sample.module(), missing)) << missing;
    EXPECT_EQ(LoadString(sample.module(), missing), u"") << missing;
  }
}

TEST(ResourceLookup, DialogTemplatesOfTheSampleLibrary) {
  const Library sample(BuildLibrary("zyvo_test_sample_resources.so"));
  const DialogTemplate* dialog = FindDialogTemplate(sample.module(), 7);
  ASSERT_TRUE(dialog);
  // Added up: 0x80000000 for WS_POPUP, 0x00C00000 for WS_CAPTION, 0x80 for DS_MODALFRAME and 0x40
  // for DS_SETFONT.
  EXPECT_EQ(dialog->style, 0x80C000C0u);  // DS_MODALFRAME | WS_POPUP, with WS_CAPTION and DS_SETFONT added
  EXPECT_EQ((std::vector<int>{dialog->x, dialog->y, dialog->width, dialog->height}),
            (std::vector<int>{10, 20, 200, 100}));
  // Wrapping the pointer in a string compares the characters; comparing the pointers would test
  // addresses.
  EXPECT_EQ(std::u16string(dialog->caption), u"Sample");
  EXPECT_EQ(std::u16string(dialog->fontName), u"Sans");
  EXPECT_EQ(dialog->fontPointSize, 9);
  EXPECT_EQ(dialog->fontWeight, 700);
  EXPECT_EQ(dialog->fontItalic, 1);
  // Must stop the test on failure, because the controls are indexed below.
  ASSERT_EQ(dialog->controlCount, 3u);
  const DialogControl& edit = dialog->controls[1];
  EXPECT_EQ(edit.id, 11);
  EXPECT_EQ(std::u16string(edit.className), u"Edit");
  EXPECT_EQ(edit.style & 0x20u, 0x20u);  // ES_PASSWORD
  EXPECT_EQ((std::vector<int>{edit.x, edit.y, edit.width, edit.height}), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(dialog->controls[0].id, -1);
  EXPECT_EQ(std::u16string(dialog->controls[2].text), u"OK");

  const DialogTemplate* bare = FindDialogTemplate(sample.module(), 8);
  ASSERT_TRUE(bare);
  // A dialog without a font has a null name, while a missing caption is an empty text and never
  // null; IsWellFormed refuses a null caption.
  EXPECT_EQ(bare->fontName, nullptr);
  EXPECT_EQ(std::u16string(bare->caption), u"");
  EXPECT_EQ(bare->controlCount, 0u);
  // 9 is the identifier of a menu in this library, so dialogs and menus are looked up separately
  // even where numbers could be confused.
  EXPECT_FALSE(FindDialogTemplate(sample.module(), 9));
}

TEST(ResourceLookup, MenusOfTheSampleLibrary) {
  const Library sample(BuildLibrary("zyvo_test_sample_resources.so"));
  const MenuTemplate* menu = FindMenu(sample.module(), 9);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->itemCount, 1u);
  const MenuItem& file = menu->items[0];
  EXPECT_EQ(std::u16string(file.text), u"File");
  EXPECT_EQ(file.flags, kMenuPopup);
  ASSERT_EQ(file.itemCount, 3u);
  EXPECT_EQ(file.items[0].id, 100u);
  EXPECT_EQ(file.items[1].flags, kMenuSeparator);
  const MenuItem& recent = file.items[2];
  // Flags combine, so code that looks for a pop-up has to test the bit and not the whole value.
  EXPECT_EQ(recent.flags, kMenuPopup | kMenuGrayed);
  ASSERT_EQ(recent.itemCount, 1u);
  EXPECT_EQ(recent.items[0].id, 101u);
  EXPECT_EQ(recent.items[0].flags, kMenuChecked);
  // An item that opens nothing has a null item pointer, not an empty array.
  EXPECT_EQ(recent.items[0].items, nullptr);
  EXPECT_FALSE(FindMenu(sample.module(), 7));
}

TEST(ResourceLookup, BinaryResourcesCarryTheFileBytes) {
  const Library sample(BuildLibrary("zyvo_test_sample_resources.so"));
  const std::string clip = FileBytes(std::string(ZYVO_RESOURCE_TEST_DATA) + "/sample_clip.bin");
  // Catches a missing or changed data file, which FileBytes would otherwise hand over as an empty
  // or different string.
  ASSERT_EQ(clip.size(), 300u);
  // Tables hold types in upper case only, but the lookup takes either case.
  for (const char* type : {"ANIMATION", "animation"}) {
    const BinaryResource* found = FindBinaryResource(sample.module(), type, 201);
    ASSERT_TRUE(found) << type;
    // Building the string with the size compares every byte, including any NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->data), found->size), clip);
  }
  EXPECT_TRUE(FindBinaryResource(sample.module(), "RCDATA", 5));
  // Type and identifier must both match: 201 exists only as ANIMATION and 5 only as RCDATA. The
  // type ANIMATIONS below makes sure a matching beginning is not enough.
  EXPECT_FALSE(FindBinaryResource(sample.module(), "RCDATA", 201));
  EXPECT_FALSE(FindBinaryResource(sample.module(), "ANIMATION", 5));
  EXPECT_FALSE(FindBinaryResource(sample.module(), "ANIMATIONS", 201));
}

TEST(ResourceLookup, LibrariesWithoutUsableTablesHaveNoResources) {
  const Library none(BuildLibrary("zyvo_test_no_resources.so"));
  const Library future(BuildLibrary("zyvo_test_future_resources.so"));
  // Without this, a library that failed to load would be a null module, and the test would pass
  // without having looked at its tables.
  ASSERT_TRUE(none.module() && future.module());
  for (HMODULE module : {static_cast<HMODULE>(nullptr), none.module(), future.module()}) {
    EXPECT_FALSE(FindResourceDirectory(module));
    // 116 is the very string the later-format library carries, so an empty result shows that its
    // table was not read.
    EXPECT_EQ(LoadString(module, 116), u"");
    EXPECT_FALSE(FindDialogTemplate(module, 103));
  }
}

// The component library as built-in module, each translation in front of it.
class ComponentResources : public ::testing::Test {
 protected:
  // Loading is not checked here, so a test that relies on a library asserts its module first.
  const Library component_{BuildLibrary("libMivoraFileHelper.so")};
  const Library german_{ZYVO_GERMAN_RESOURCE_LIBRARY};
  const Library partial_{BuildLibrary("zyvo_test_partial_de_resources.so")};
  const Library future_{BuildLibrary("zyvo_test_future_resources.so")};
  const Library none_{BuildLibrary("zyvo_test_no_resources.so")};
};

TEST_F(ComponentResources, TheTranslationReplacesWhatItCarries) {
  ASSERT_TRUE(component_.module() && german_.module() && partial_.module());
  const ResourceModule german(component_.module(), german_.module());
  EXPECT_EQ(german.localized(), german_.module());
  EXPECT_EQ(german.current(), german_.module());
  EXPECT_EQ(german.LoadString(117), u"Ungültiges Token");
  ASSERT_TRUE(german.FindDialogTemplate(103));
  EXPECT_EQ(std::u16string(german.FindDialogTemplate(103)->caption), u"Online-Übertragung");

  const ResourceModule partial(component_.module(), partial_.module());
  EXPECT_EQ(partial.LoadString(116), u"Teilweise übersetzt: Zugriff verweigert.\r\n\r\nURL : %1");
  // The partial translation lacks 117, so the built-in text is used; the choice is made for each
  // resource, not for the whole library.
  EXPECT_EQ(partial.LoadString(117), u"Invalid Token");
  ASSERT_TRUE(partial.FindDialogTemplate(103));
  EXPECT_EQ(std::u16string(partial.FindDialogTemplate(103)->caption), u"Online Transfer");
  // 999 is in neither library, so the fallback finds nothing as well.
  EXPECT_FALSE(partial.FindString(999));
}

TEST_F(ComponentResources, TheTranslationsHandleFallsBackWhileItStandsInFront) {
  {
    // The inner block sets the lifetime under test: while this object exists, the free functions
    // given the translation's handle also search the component library. After the block, the same
    // handle finds only its own string.
    const ResourceModule partial(component_.module(), partial_.module());
    ASSERT_EQ(partial.current(), partial_.module());
    EXPECT_EQ(LoadString(partial.current(), 116), u"Teilweise übersetzt: Zugriff verweigert.\r\n\r\nURL : %1");
    EXPECT_EQ(LoadString(partial.current(), 117), u"Invalid Token");
    EXPECT_TRUE(FindDialogTemplate(partial.current(), 103));
  }
  // On its own the translation carries only its one string.
  EXPECT_EQ(LoadString(partial_.module(), 117), u"");
  EXPECT_FALSE(FindDialogTemplate(partial_.module(), 103));
  EXPECT_FALSE(FindString(partial_.module(), 999));
}

TEST_F(ComponentResources, ATranslationWithoutUsableTablesIsIgnored) {
  // The cast gives the list one element type, which the loop needs to deduce it.
  for (HMODULE localized : {future_.module(), none_.module(), static_cast<HMODULE>(nullptr)}) {
    const ResourceModule module(component_.module(), localized);
    // An unusable translation is dropped at construction, so localized() reports null even though
    // a loaded library was passed in.
    EXPECT_EQ(module.localized(), nullptr);
    EXPECT_EQ(module.current(), component_.module());
    EXPECT_EQ(module.LoadString(116), u"Access has been denied by the web server.\r\n\r\nURL : %1");
  }
}

TEST_F(ComponentResources, TheBuiltInTransferDialog) {
  const DialogTemplate* dialog = FindDialogTemplate(component_.module(), 103);
  ASSERT_TRUE(dialog);
  // A popup with a caption and a modal frame; no system menu, not visible.
  EXPECT_EQ(dialog->style & 0x80C00080u, 0x80C00080u);
  // The mask joins visible (0x10000000) and system menu (0x00080000); neither bit may be set.
  EXPECT_EQ(dialog->style & 0x10080000u, 0u);
  EXPECT_EQ((std::vector<int>{dialog->width, dialog->height}), (std::vector<int>{244, 121}));
  EXPECT_EQ(std::u16string(dialog->caption), u"Online Transfer");
  EXPECT_EQ(std::u16string(dialog->fontName), u"MS Shell Dlg");
  EXPECT_EQ(dialog->fontPointSize, 8);
  struct Expected {
    int id;
    std::u16string className;
    std::u16string text;
    std::vector<int> rect;
  };
  // Rows stand in the order of the dialog's controls, because the loop below compares them index
  // by index.
  const Expected expected[] = {
      {243, u"Static", u"The web resource is being transferred", {6, 6, 232, 21}},
      {202, u"SysAnimate32", u"", {6, 27, 232, 33}},
      {105, u"Static", u"", {7, 64, 232, 9}},
      {106, u"Static", u"", {7, 66, 232, 25}},
      {104, u"msctls_progress32", u"", {6, 76, 232, 12}},
      {107, u"Static", u"", {7, 91, 228, 10}},
      {2, u"Button", u"Cancel Transfer", {148, 104, 90, 14}},
  };
  // Equal counts are required before the loop, which would otherwise read past the shorter array.
  ASSERT_EQ(dialog->controlCount, std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const DialogControl& c = dialog->controls[i];
    EXPECT_EQ(c.id, expected[i].id);
    EXPECT_EQ(std::u16string(c.className), expected[i].className) << c.id;
    EXPECT_EQ(std::u16string(c.text), expected[i].text) << c.id;
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.width, c.height}), expected[i].rect) << c.id;
  }
  EXPECT_EQ(dialog->controls[1].style & 0x3u, 0x3u);  // ACS_CENTER | ACS_TRANSPARENT
}

TEST_F(ComponentResources, EveryBuiltInStringHasItsGermanTranslation) {
  const ResourceDirectory* builtin = FindResourceDirectory(component_.module());
  const ResourceDirectory* german = FindResourceDirectory(german_.module());
  ASSERT_TRUE(builtin && german);
  // Goes from the built-in tables to the German ones only, so an extra German entry would not be
  // noticed. Binary resources are not compared.
  for (std::uint32_t i = 0; i < builtin->stringCount; ++i)
    EXPECT_TRUE(FindString(*german, builtin->strings[i].id)) << builtin->strings[i].id;
  for (std::uint32_t i = 0; i < builtin->dialogCount; ++i)
    EXPECT_TRUE(FindDialogTemplate(*german, builtin->dialogs[i].id)) << builtin->dialogs[i].id;
  for (std::uint32_t i = 0; i < builtin->menuCount; ++i)
    EXPECT_TRUE(FindMenu(*german, builtin->menus[i].id)) << builtin->menus[i].id;
}

}  // namespace
}  // namespace zyvo::testing
