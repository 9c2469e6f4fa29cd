// Update names, the order of versions and levels, locations and the product
// table: plain texts in, plain texts out.
#include <gtest/gtest.h>

#include "runtime/utf.h"
#include "updates/product_table.h"
#include "updates/update_location.h"
#include "updates/update_name.h"
#include "updates/version_order.h"

namespace mivora::updates {
namespace {

// Checks the text functions behind update handling: splitting update names, ordering versions,
// splitting locations and looking up products by code. Each test runs a table of inputs through
// one of these areas and compares the results with literals. U8 converts UTF-16 results for those
// comparisons and for the failure messages that name the case.
std::string U8(std::u16string_view text) { return zyvo::Utf16ToUtf8(text); }

// Text after the second underscore stays in the patch, so 10.0_0_5_extra gives 5_extra. With one
// underscore the answer is false, yet the text before it is still stored as the version.
TEST(UpdateNames, SplitAtTheFirstTwoUnderscoresTrimmed) {
  struct Case {
    const char16_t* name;
    bool twoUnderscores;
    const char* version;
    const char* servicePack;
    const char* patch;
    bool release;
  } cases[] = {
      {u"10.0_2_0", true, "10.0", "2", "0", false},
      {u"10.0_2_123", true, "10.0", "2", "123", false},
      {u"10.1_0_0", true, "10.1", "0", "0", true},
      {u" 10.1 _ 0 _ 0 ", true, "10.1", "0", "0", true},
      {u"10.0_0_5_extra", true, "10.0", "0", "5_extra", false},
      {u"10.0_00_0", true, "10.0", "00", "0", false},  // exactly "0" makes a release
      {u"10.0_2", false, "10.0", "", "", true},
      {u"setup", false, "", "", "", true},
      {u"", false, "", "", "", true},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that fields the parser leaves alone show their defaults and
    // not the previous case's values.
    UpdateName parsed;
    EXPECT_EQ(ParseUpdateName(c.name, parsed), c.twoUnderscores) << U8(c.name);
    EXPECT_EQ(U8(parsed.version), c.version) << U8(c.name);
    EXPECT_EQ(U8(parsed.servicePack), c.servicePack) << U8(c.name);
    EXPECT_EQ(U8(parsed.patch), c.patch) << U8(c.name);
    EXPECT_EQ(parsed.release, c.release) << U8(c.name);
  }
}

// Numbers are not bound by an integer's width: twenty nines come before the 21-digit number after
// them. If one text is not a dotted number, both are compared as code units, which is why "10."
// comes before "9".
TEST(VersionOrder, DottedNumbersCompareNumberByNumberOtherTextsByCodeUnits) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int order;  // sign of the comparison
  } cases[] = {
      {u"10.0", u"9.3", 1},    {u"10.1", u"10.0", 1},  {u"10", u"9", 1},     {u"2", u"10", -1},
      {u"10.0", u"10.0", 0},   {u"010", u"10", 0},     {u"10", u"10.0", -1}, {u"10.0.1", u"10.0", 1},
      {u"99999999999999999999", u"100000000000000000000", -1},
      {u"", u"0", -1},         // no number at all comes first
      {u"10.0b", u"9.3", -1},  // not numbers: code units, "1" < "9"
      {u"10.", u"9", -1},      {u"1..2", u"1.2", -1},  {u"a", u"B", 1},
  };
  for (const Case& c : cases) {
    const int order = CompareVersions(c.a, c.b);
    // Only the sign counts: a result of 7 becomes 1 - 0 = 1, and -7 becomes 0 - 1 = -1.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << U8(c.a) << " vs " << U8(c.b);
  }
}

// The extension starts at the dot in the last part, so a query belongs to it and 10.0_2_0 splits
// into 10 and .0_2_0.
TEST(UpdateLocations, SplitLikePathNamesAndRefuseOverlongParts) {
  struct Case {
    std::u16string location;
    const char* drive;
    const char* folder;
    const char* name;
    const char* extension;
  } cases[] = {
      {u"http://h/u/Corvel/10.0/update.manifest", "", "http://h/u/Corvel/10.0/", "update", ".manifest"},
      {u"10.0_2_0.xml", "", "", "10.0_2_0", ".xml"},
      {u"sub\\10.0_2_0.xml", "", "sub\\", "10.0_2_0", ".xml"},
      {u"C:setup.exe", "C:", "", "setup", ".exe"},
      {u"setup.exe?fault_rate=100", "", "", "setup", ".exe?fault_rate=100"},
      {u"10.0_2_0", "", "", "10", ".0_2_0"},
      {u"   ", "", "", "   ", ""},
  };
  for (const Case& c : cases) {
    const std::optional<LocationParts> parts = SplitLocation(c.location);
    ASSERT_TRUE(parts) << U8(c.location);
    EXPECT_EQ(U8(parts->drive), c.drive);
    EXPECT_EQ(U8(parts->folder), c.folder);
    EXPECT_EQ(U8(parts->name), c.name);
    EXPECT_EQ(U8(parts->extension), c.extension);
  }
  // A name of 255 characters is accepted and 256 is refused; the overlong extension and folder
  // below are refused as well.
  const std::u16string longest(255, u'n');
  EXPECT_TRUE(SplitLocation(u"http://h/" + longest + u".xml"));
  EXPECT_FALSE(SplitLocation(u"http://h/" + longest + u"n.xml"));
  EXPECT_FALSE(SplitLocation(u"name." + longest + u"e"));
  EXPECT_FALSE(SplitLocation(u"http://h/" + longest + u"/a.xml"));
}

// Code 0 has a name but no folder, and codes outside the table give Unknown and an empty folder.
TEST(ProductTable, NamesAndFoldersByCode) {
  const std::tuple<LONG, const char*, const char*> rows[] = {
      {0, "Mivora", ""},      {1, "Corvel", "Corvel/"}, {2, "Brantel", "Brantel/"}, {3, "Lectum", "Lectum/"},
      {4, "Voyel", "Voyel/"}, {5, "Halvor", "Halvor/"}, {7, "Unknown", ""},         {-1, "Unknown", ""},
  };
  for (const auto& [code, name, folder] : rows) {
    EXPECT_EQ(U8(ProductName(code)), name) << code;
    EXPECT_EQ(U8(ProductFolder(code)), folder) << code;
  }
}

}  // namespace
}  // namespace mivora::updates
