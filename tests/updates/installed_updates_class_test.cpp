// Installed updates, the highest service pack, the exclusion list and which
// updates are offered, with the keys in the profile's hives.
#include "update_site_fixture.h"
#include "updates/update_applicability.h"

namespace mivora::updates::testing {
namespace {

class InstalledUpdates : public UpdateSiteFixture {
 protected:
  static std::string Highest(const std::u16string& base) {
    std::u16string highest = u"stale";
    FindHighestServicePack(base, highest);
    return zyvo::Utf16ToUtf8(highest);
  }
};

TEST_F(InstalledUpdates, TheInstalledUpdatesKeyOfAProductVersion) {
  EXPECT_EQ(zyvo::Utf16ToUtf8(InstalledUpdatesKey(1, u"10.0")), "Software\\ZYVO\\Corvel10.0\\Updates\\");
  EXPECT_EQ(zyvo::Utf16ToUtf8(InstalledUpdatesKey(9, u"1")), "Software\\ZYVO\\Unknown1\\Updates\\");
}

TEST_F(InstalledUpdates, HighestServicePackComparesLevelsAsNumbers) {
  const std::u16string base = InstalledUpdatesKey(1, u"10.0");
  std::u16string highest;
  EXPECT_FALSE(FindHighestServicePack(base, highest));  // no Updates key
  EXPECT_EQ(zyvo::Utf16ToUtf8(highest), "0");

  for (const char16_t* name : {u"10.0_1_0", u"10.0_2_0", u"10.0_2_17"}) InstallUpdate(1, u"10.0", name);
  EXPECT_EQ(Highest(base), "2");
  InstallUpdate(1, u"10.0", u"10.0_9_0");
  InstallUpdate(1, u"10.0", u"10.0_10_0");
  EXPECT_EQ(Highest(base), "10");
  InstallUpdate(1, u"10.0", u"odd name");  // fewer than two underscores: no level
  InstallUpdate(1, u"10.0", u"10.0_a_0");  // not a number: by code units, "a" is above "10"
  EXPECT_EQ(Highest(base), "a");
  EXPECT_EQ(Highest(InstalledUpdatesKey(1, u"9.3")), "0");
}

TEST_F(InstalledUpdates, WhichUpdatesAreOffered) {
  // Corvel 10.0 with service pack 2 and a patch on it, and the keys 10.0_10_0
  // of a later level (so the highest level is 10) for Lectum 10.0.
  for (const char16_t* name : {u"10.0_2_0", u"10.0_2_17"}) InstallUpdate(1, u"10.0", name);
  for (const char16_t* name : {u"10.0_2_0", u"10.0_2_17", u"10.0_10_0"}) InstallUpdate(3, u"10.0", name);
  InstallUpdate(5, u"10.0", u"10.0_3_0");
  struct Case {
    LONG code;
    const char16_t* installed;
    zyvoUpdateType filter;
    const char16_t* name;
    bool offered;
  } cases[] = {
      {4, u"10.0", zyvoUpdateTypeAny, u"10.1_0_0", true},        // a newer release
      {4, u"10.0", zyvoUpdateTypeProduct, u"10.1_0_0", true},
      {4, u"10.0", zyvoUpdateTypeServicePack, u"10.1_0_0", false},
      {4, u"9.3", zyvoUpdateTypeAny, u"10.0_0_0", true},         // 10.0 is newer than 9.3
      {4, u"10.0", zyvoUpdateTypeAny, u"9.3_0_0", false},
      {4, u"10.0", zyvoUpdateTypeAny, u"10.0_0_0", false},       // the installed release itself
      {4, u"10.0", zyvoUpdateTypeQFE, u"10.0_0_0", true},        // as filter 0 sees it: nothing installed
      {4, u"10.0", zyvoUpdateTypeAny, u"setup", false},          // a release with an empty version
      {4, u"10.0", zyvoUpdateTypeAny, u"10.0_2_0", true},        // a newer service pack, none installed
      {4, u"10.0", zyvoUpdateTypeAny, u"10.0_0_5", true},        // a patch for the installed level 0
      {4, u"10.0", zyvoUpdateTypeAny, u"10.0_1_5", false},       // a patch for a level not installed
      {4, u"10.1", zyvoUpdateTypeAny, u"10.0_0_5", false},       // another version's patch
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_2_0", false},       // installed
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_2_17", false},      // installed
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_2_18", true},       // a patch for level 2
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_1_5", false},       // below the installed level
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_3_0", true},        // the next service pack
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_3_1", false},       // a patch on it, before it is installed
      {1, u"10.0", zyvoUpdateTypeAny, u"10.0_10_0", true},       // level 10 is above 2
      {3, u"10.0", zyvoUpdateTypeAny, u"10.0_9_0", false},       // below the installed level 10
      {3, u"10.0", zyvoUpdateTypeAny, u"10.0_10_1", true},       // a patch for level 10
      {3, u"10.0", zyvoUpdateTypeServicePack, u"10.0_11_0", true},
      {5, u"10.0", zyvoUpdateTypeAny, u"10.0_3_0", false},       // installed
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUpdateApplicable(c.code, c.installed, c.filter, c.name), c.offered)
        << c.code << " " << zyvo::Utf16ToUtf8(c.installed) << " filter " << c.filter << " "
        << zyvo::Utf16ToUtf8(c.name);
}

TEST_F(InstalledUpdates, OnlyANumberValueExcludesAndReadersMakeTheKey) {
  EXPECT_FALSE(zyvo::RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kExcludeListKey)));
  EXPECT_FALSE(IsExcluded(OpenExclusionList(), 1, u"10.0"));
  EXPECT_TRUE(zyvo::RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kExcludeListKey)));

  Exclude(u"Corvel10.0", REG_DWORD);
  Exclude(u"Lectum10.0", REG_SZ);
  Exclude(u"Voyel10.0", REG_BINARY);
  const zyvo::RegKey list = OpenExclusionList();
  EXPECT_TRUE(IsExcluded(list, 1, u"10.0"));
  EXPECT_FALSE(IsExcluded(list, 1, u"10.1"));
  EXPECT_FALSE(IsExcluded(list, 3, u"10.0"));
  EXPECT_FALSE(IsExcluded(list, 4, u"10.0"));
  EXPECT_FALSE(IsExcluded(zyvo::RegKey(), 1, u"10.0"));  // a list that cannot be opened excludes nothing
}

}  // namespace
}  // namespace mivora::updates::testing
