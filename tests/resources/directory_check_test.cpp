// Which resource directories count as well formed: each damage that a foreign
// or broken library could carry makes the whole directory unusable.
#include <gtest/gtest.h>

#include <functional>

#include "resources/resources.h"

namespace zyvo::testing {
namespace {

using namespace zyvo::resources;

// Checks IsWellFormed against one small valid directory and then against copies of it that each
// carry a single damage. Good() returns a new ResourceDirectory by value whose pointers lead into
// the shared constant tables here. A damage never edits a row; it changes a header field, a count
// or a table pointer in the copy, so no case can spoil the next.
const StringResource kStrings[] = {{1, u"one", 3}, {2, u"two", 3}};
const DialogControl kControls[] = {{1, u"Button", u"OK", 0, 0, 0, 0, 1, 1}};
const DialogTemplate kDialogs[] = {{7, 0, 0, 0, 0, 9, 9, u"", nullptr, 0, 0, 0, 0, kControls, 1}};
const MenuItem kPopupItems[] = {{u"Open", 100, 0, nullptr, 0}};
const MenuItem kMenuItems[] = {{u"File", 0, kMenuPopup, kPopupItems, 1}};
const MenuTemplate kMenus[] = {{9, kMenuItems, 1}};
const unsigned char kBytes[] = {1, 2, 3};
// The identifier 1 may follow 280 because rows are ordered by type first and by identifier only
// within one type.
const BinaryResource kBinaries[] = {{"ANIMATION", 201, kBytes, 3}, {"ANIMATION", 280, kBytes, 3}, {"RCDATA", 1, kBytes, 3}};

// The initialiser is positional: magic, version, then each table with its row count. The counts
// are written by hand, so a row added to a table above needs its number changed here.
ResourceDirectory Good() {
  return {kResourceDirectoryMagic, kResourceFormatVersion, kStrings, 2, kDialogs, 1, kMenus, 1, kBinaries, 3};
}

struct Damage {
  const char* name;
  std::function<void(ResourceDirectory&)> apply;
};

const StringResource kUnsorted[] = {{2, u"two", 3}, {1, u"one", 3}};
// Equal neighbours are refused too, so identifiers must rise strictly.
const StringResource kTwice[] = {{1, u"one", 3}, {1, u"uno", 3}};
const StringResource kNullText[] = {{1, nullptr, 0}};
// The text has three units but claims 2147483647, so the length alone must condemn it; reading
// that far would leave the array.
const StringResource kHugeLength[] = {{1, u"one", 0x7FFFFFFF}};
const DialogControl kNullClass[] = {{1, nullptr, u"OK", 0, 0, 0, 0, 1, 1}};
const DialogTemplate kDialogNullClass[] = {{7, 0, 0, 0, 0, 9, 9, u"", nullptr, 0, 0, 0, 0, kNullClass, 1}};
// The null caption is the only damage: a null font name also occurs in the valid dialog, and null
// controls go with a count of 0.
const DialogTemplate kDialogNullCaption[] = {{7, 0, 0, 0, 0, 9, 9, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0}};
const DialogTemplate kDialogNullControls[] = {{7, 0, 0, 0, 0, 9, 9, u"", nullptr, 0, 0, 0, 0, nullptr, 2}};
const MenuItem kPopupWithoutItems[] = {{u"File", 0, kMenuPopup, nullptr, 0}};
const MenuTemplate kMenuPopupWithoutItems[] = {{9, kPopupWithoutItems, 1}};
const MenuItem kItemsWithoutPopup[] = {{u"File", 0, 0, kPopupItems, 1}};
const MenuTemplate kMenuItemsWithoutPopup[] = {{9, kItemsWithoutPopup, 1}};
// The row names its own array as its items, so a check that follows pop-ups without a depth limit
// would not come back.
const MenuItem kEndless[] = {{u"Again", 0, kMenuPopup, kEndless, 1}};
const MenuTemplate kMenuEndless[] = {{9, kEndless, 1}};
const BinaryResource kLowerCaseType[] = {{"animation", 201, kBytes, 3}};
const BinaryResource kTypesUnsorted[] = {{"RCDATA", 1, kBytes, 3}, {"ANIMATION", 201, kBytes, 3}};
const BinaryResource kNullData[] = {{"ANIMATION", 201, nullptr, 3}};

// A replacement with a different number of rows than the table in Good() must set the count as
// well. kUnsorted has two rows like kStrings and needs only the pointer, while kNullText has one
// and sets stringCount to 1.
const Damage kDamages[] = {
    {"wrong magic", [](ResourceDirectory& d) { d.magic ^= 1; }},
    {"later format version", [](ResourceDirectory& d) { d.formatVersion += 1; }},
    {"strings out of order", [](ResourceDirectory& d) { d.strings = kUnsorted; }},
    {"a string identifier twice", [](ResourceDirectory& d) { d.strings = kTwice; }},
    {"a string without text", [](ResourceDirectory& d) { d.strings = kNullText, d.stringCount = 1; }},
    {"a string longer than any script holds", [](ResourceDirectory& d) { d.strings = kHugeLength, d.stringCount = 1; }},
    {"a count without a table", [](ResourceDirectory& d) { d.strings = nullptr; }},
    {"an absurd count", [](ResourceDirectory& d) { d.stringCount = 0x10000000; }},
    {"a control without a class", [](ResourceDirectory& d) { d.dialogs = kDialogNullClass; }},
    {"a dialog without a caption text", [](ResourceDirectory& d) { d.dialogs = kDialogNullCaption; }},
    {"a dialog's control count without controls", [](ResourceDirectory& d) { d.dialogs = kDialogNullControls; }},
    {"a pop-up without items", [](ResourceDirectory& d) { d.menus = kMenuPopupWithoutItems; }},
    {"items under an item that is no pop-up", [](ResourceDirectory& d) { d.menus = kMenuItemsWithoutPopup; }},
    {"pop-ups nested without end", [](ResourceDirectory& d) { d.menus = kMenuEndless; }},
    {"a binary type in lower case", [](ResourceDirectory& d) { d.binaries = kLowerCaseType, d.binaryCount = 1; }},
    {"binary types out of order", [](ResourceDirectory& d) { d.binaries = kTypesUnsorted, d.binaryCount = 2; }},
    {"binary bytes missing", [](ResourceDirectory& d) { d.binaries = kNullData, d.binaryCount = 1; }},
};

TEST(ResourceDirectoryCheck, AnUndamagedDirectoryIsWellFormed) {
  EXPECT_TRUE(IsWellFormed(Good()));
  // Null tables are fine as long as their counts are 0.
  const ResourceDirectory empty{kResourceDirectoryMagic, kResourceFormatVersion, nullptr, 0, nullptr, 0,
                                nullptr, 0, nullptr, 0};
  EXPECT_TRUE(IsWellFormed(empty));
}

TEST(ResourceDirectoryCheck, EachDamageMakesItMalformed) {
  for (const Damage& damage : kDamages) {
    // A new copy for each pass keeps the damages from adding up, so a failure belongs to the one
    // named.
    ResourceDirectory directory = Good();
    damage.apply(directory);
    EXPECT_FALSE(IsWellFormed(directory)) << damage.name;
  }
}

}  // namespace
}  // namespace zyvo::testing
