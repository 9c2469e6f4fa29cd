// The package cache's records in the profile's application-data folder.
#include "packages/package_cache.h"

#include "archive_tools.h"
#include "temp_profile.h"

namespace mivora::packages::testing {
namespace {

// Records are written to and looked up in the cache folder of a temporary profile, which SetUp
// creates because the tests put files there directly as well. A record is a small XML file that
// links a package name and id to a creation number and an unpacked folder. Tests write one through
// WriteCacheRecord or by hand and read it back through LookUp, which gathers the result and both
// output values.
class PackageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MakeCacheFolder()); }
  fs::path Cache() const { return zyvo::Utf16ToUtf8(CacheFolder()); }

  struct Found {
    bool found;
    LONG created;
    std::u16string folder;
  };
  // The number goes in as the oldest acceptable one and comes back as the record's own when a
  // record is found.
  static Found LookUp(const std::u16string& name, const std::u16string& id, LONG created) {
    Found f{false, created, u""};
    f.found = LookUpCacheRecord(name, id, f.created, f.folder);
    return f;
  }

  zyvo::testing::TempProfile profile;
};

TEST_F(PackageCacheTest, RecordsAreNamedAfterTheSanitizedNameAndId) {
  EXPECT_EQ(SanitizeName(u"Roads 2010"), u"Roads_2010");
  EXPECT_EQ(SanitizeName(u"a1-b2"), u"a1_b2");
  // The sharp s and the dot each become one underscore.
  EXPECT_EQ(SanitizeName(u"Stra\u00dfe.v1"), u"Stra_e_v1");
  EXPECT_EQ(Cache(), fs::path(profile.Path("home/.local/share/ZYVO/MivoraPackageCache/")));

  // The folder is given without a final slash and stored with one; a folder that already ends in a
  // slash is kept as it is.
  ASSERT_TRUE(WriteCacheRecord(u"Roads 2010", u"a1-b2", 1234, u"/data/Roads"));
  EXPECT_EQ(ReadFile(Cache() / "Roads_2010_a1_b2.cacheinfo"),
            "<ZYVO_PackageCacheInformation><Created>1234</Created>"
            "<UnpackedLocation>/data/Roads/</UnpackedLocation></ZYVO_PackageCacheInformation>");
  ASSERT_TRUE(WriteCacheRecord(u"Roads 2010", u"a1-b2", -5, u"/data/Other/"));
  // The numbers compare as signed values: -5 is not older than -10, so the record is found.
  EXPECT_EQ(LookUp(u"Roads 2010", u"a1-b2", -10).folder, u"/data/Other/") << "a new record replaces the old";
}

TEST_F(PackageCacheTest, ARecordNotOlderThanThePackageInfoIsUsed) {
  ASSERT_TRUE(WriteCacheRecord(u"Roads", u"id-1", 100, u"/data/Roads/"));
  struct Case {
    LONG created;
    bool found;
    LONG createdAfter;
  };
  // Against a record of 100, asking with 100 or 99 finds it and returns 100. Asking with 101 finds
  // nothing and leaves 101 in place.
  for (const Case& c : {Case{100, true, 100}, Case{99, true, 100}, Case{101, false, 101}}) {
    const Found f = LookUp(u"Roads", u"id-1", c.created);
    EXPECT_EQ(f.found, c.found) << c.created;
    EXPECT_EQ(f.created, c.createdAfter) << c.created;
    if (c.found) {
      EXPECT_EQ(f.folder, u"/data/Roads/") << c.created;
    }
  }
  // Found by its id whatever the package is called now, never by another id
  // that only ends like it.
  EXPECT_TRUE(LookUp(u"Renamed", u"id-1", 0).found);
  ASSERT_TRUE(WriteCacheRecord(u"Maps", u"m7", 100, u"/data/Maps/"));
  // The file name ends in 7 here too, but the id must match as a whole, and m7 is not 7.
  EXPECT_FALSE(LookUp(u"Maps", u"7", 0).found);
  EXPECT_FALSE(LookUp(u"Roads", u"id-2", 0).found);
}

TEST_F(PackageCacheTest, RecordsThatCannotBeReadAreAbsent) {
  // Most of these are well-formed and have a single defect. The lookups ask with 0, so a created
  // value of 1 is never too old and age cannot be the reason for the miss.
  const std::pair<const char*, std::string> cases[] = {
      {"not XML", "Created=1"},
      {"no created", "<ZYVO_PackageCacheInformation><UnpackedLocation>/x/</UnpackedLocation>"
                     "</ZYVO_PackageCacheInformation>"},
      {"created not a number", "<ZYVO_PackageCacheInformation><Created>soon</Created>"
                               "<UnpackedLocation>/x/</UnpackedLocation></ZYVO_PackageCacheInformation>"},
      {"empty location", "<ZYVO_PackageCacheInformation><Created>1</Created><UnpackedLocation/>"
                         "</ZYVO_PackageCacheInformation>"},
      {"other root", "<Other><Created>1</Created><UnpackedLocation>/x/</UnpackedLocation></Other>"},
  };
  for (const auto& [what, record] : cases) {
    // The file name uses the sanitized id, id_9 for id-9, and each round overwrites the same
    // record.
    WriteFile(Cache() / "Roads_id_9.cacheinfo", record);
    EXPECT_FALSE(LookUp(u"Roads", u"id-9", 0).found) << what;
  }
  // The spaces around the 7 inside its element are accepted as well.
  WriteFile(Cache() / "Roads_id_9.cacheinfo",
            "<ZYVO_PackageCacheInformation>\n  <Created> 7 </Created>\n  <UnpackedLocation>/x/</UnpackedLocation>\n"
            "</ZYVO_PackageCacheInformation>\n");
  EXPECT_TRUE(LookUp(u"Roads", u"id-9", 0).found) << "white space between the elements is no problem";
}

}  // namespace
}  // namespace mivora::packages::testing
