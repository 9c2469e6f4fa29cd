// PackageHelper's package type and package info items: .pkinfo files and
// URLs, packages made by Info-ZIP zip and Python's zipfile with their
// embedded package info, served by the emulator (also behind its token
// check), and the cache's unpacked location.
#include "broken_replies.h"
#include "package_class_fixture.h"
#include "packages/package_cache.h"
#include "ui/ui_record.h"

namespace mivora::packages::testing {
namespace {

// The one emulator of the program, for this file's tests and the web map tests.
const auto* const kSharedPortal = ::testing::AddGlobalTestEnvironment(new signin::testing::SharedPortal);

// Asks PackageHelper, in this process, for the type of a package and for single items of its
// package info, and compares the HRESULT and the variant. A test writes its document or archive to
// the work folder, to the emulator's site or to both, and ItemOf then asks a new helper, so no
// answer can come from an earlier call's object. The failures differ by source: a local file that
// can't be used gives E_INVALIDARG, a package info that can't be downloaded or read gives E_FAIL,
// and a package that can't be downloaded gives S_OK with the variant untouched. Where copies are
// made, the temporary folder must be empty afterwards.
class PackageInfoTest : public PackageClassFixture {};

TEST_F(PackageInfoTest, TheTypeComesFromTheLastStepsExtension) {
  // None of these names is opened. Case doesn't matter and a backslash also ends a step;
  // "mpk?token=x" is not a known extension, "readme" has none, and "lpk" without a dot is just a
  // name.
  const std::pair<const char*, zyvoPackageType> cases[] = {
      {"roads.LPK", zyvoPackageTypeLayer},
      {"/data/roads.zip", zyvoPackageTypeUnknown},
      {"C:\\maps\\city.mpk", zyvoPackageTypeMap},
      {"http://host/tools.tpk", zyvoPackageTypeToolbox},
      {"http://host/item.Pkinfo", zyvoPackageTypeInfo},
      {"bundle.qpk", zyvoPackageTypePackage},
      {"http://host/city.mpk?token=x", zyvoPackageTypeUnknown},
      {"http://host/a.lpk/readme", zyvoPackageTypeUnknown},
      {"lpk", zyvoPackageTypeUnknown},
  };
  const zyvo::ComPtr<IPackageHelper> helper = NewPackageHelper();
  for (const auto& [name, type] : cases) {
    // A value outside the enumeration, so a call that returned S_OK without writing an answer
    // would be noticed.
    zyvoPackageType found = static_cast<zyvoPackageType>(-1);
    EXPECT_EQ(helper->PackageType(zyvo::Bstr(std::string(name)).Get(), &found), S_OK);
    EXPECT_EQ(found, type) << name;
  }
  EXPECT_EQ(helper->PackageType(nullptr, nullptr), E_POINTER);
}

// Reads each document twice, from the emulator and from a local file, and expects the same answer
// from both.
TEST_F(PackageInfoTest, ItemsOfPackageInfosWithTheirDefaultsAndFailures) {
  struct Case {
    const char* what;
    std::string document;
    zyvoPackageInfoItem item;
    HRESULT hr;
    // Which of the two fields is compared depends on the item: size and creation time use number,
    // the others text.
    std::string text;  // for string items
    LONG number = 0;   // for the two numbers
  };
  // The line breaks and blanks between the elements must not disturb the reading.
  const std::string full = PackageInfo(
      "\n  <name>Roads 2010</name>\n  <id>a1-b2</id>\n  <size>2048</size>\n  <created>1700000000999</created>\n"
      "  <type>Map Package</type>\n  <packagelocation>http://host/roads.mpk</packagelocation>\n"
      "  <pkinfolocation>http://host/roads.pkinfo</pkinfolocation>\n  <version>10.0</version>\n");
  // Creation times are cut to whole seconds: 1700000000999 gives 1700000000, which fits a 32-bit
  // LONG where the milliseconds would not, and 999 gives 0. An absent element has a default, but
  // an empty name or id fails the whole document, even when the other item is asked for.
  const Case cases[] = {
      {"id", full, zyvoPackageInfoItemIDString, S_OK, "a1-b2"},
      {"name", full, zyvoPackageInfoItemNameString, S_OK, "Roads 2010"},
      {"version", full, zyvoPackageInfoItemVersionString, S_OK, "10.0"},
      {"type", full, zyvoPackageInfoItemTypeString, S_OK, "Map Package"},
      {"url", full, zyvoPackageInfoItemURLString, S_OK, "http://host/roads.mpk"},
      {"location", full, zyvoPackageInfoItemLocationString, S_OK, "http://host/roads.pkinfo"},
      {"size", full, zyvoPackageInfoItemSizeLong, S_OK, "", 2048},
      {"created", full, zyvoPackageInfoItemCreationTimeLong, S_OK, "", 1700000000},
      {"created 5999", PackageInfo("<id>x</id><created>5999</created>"), zyvoPackageInfoItemCreationTimeLong, S_OK, "", 5},
      {"created 999", PackageInfo("<id>x</id><created>999</created>"), zyvoPackageInfoItemCreationTimeLong, S_OK, "", 0},
      {"created not a number", PackageInfo("<id>x</id><created>soon</created>"), zyvoPackageInfoItemCreationTimeLong, S_OK, "", 0},
      {"size not a number", PackageInfo("<id>x</id><size>big</size>"), zyvoPackageInfoItemSizeLong, S_OK, "", 0},
      {"no version", PackageInfo("<id>x</id>"), zyvoPackageInfoItemVersionString, S_OK, "9.3.1"},
      {"no type", PackageInfo("<id>x</id>"), zyvoPackageInfoItemTypeString, S_OK, "Layer Package"},
      {"no name", PackageInfo("<id>x</id>"), zyvoPackageInfoItemNameString, S_OK, "missing name"},
      {"no id", PackageInfo("<name>n</name>"), zyvoPackageInfoItemIDString, S_OK, ""},
      {"names in any case, the last wins", PackageInfo("<ID>first</ID><Id>last</Id>"), zyvoPackageInfoItemIDString, S_OK, "last"},
      {"white space kept", PackageInfo("<name> spaced </name><id>x</id>"), zyvoPackageInfoItemNameString, S_OK, " spaced "},
      {"empty name", PackageInfo("<name></name><id>x</id>"), zyvoPackageInfoItemIDString, E_FAIL, ""},
      {"empty id", PackageInfo("<name>n</name><id/>"), zyvoPackageInfoItemNameString, E_FAIL, ""},
      {"not XML", "name=Roads", zyvoPackageInfoItemIDString, E_FAIL, ""},
      {"no root", "<?xml version=\"1.0\"?>", zyvoPackageInfoItemIDString, E_FAIL, ""},
      {"unknown item", full, static_cast<zyvoPackageInfoItem>(9), E_INVALIDARG, ""},
  };
  // Each round overwrites the same file and the same address, so an answer remembered from the
  // round before would fail the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string url = Serve("infos/item.pkinfo", c.document);
    WriteFile(Work("item.pkinfo"), c.document);
    for (const std::string& source : {url, Work("item.pkinfo").string()}) {
      SCOPED_TRACE(source);
      const Item item = ItemOf(source, c.item);
      EXPECT_EQ(item.hr, c.hr);
      // On a failure just the HRESULT is checked, not what the variant holds.
      if (c.hr != S_OK) continue;
      if (c.item == zyvoPackageInfoItemSizeLong || c.item == zyvoPackageInfoItemCreationTimeLong) {
        // Fatal because lVal means something only in a variant of this type.
        ASSERT_EQ(item.value.Type(), VT_I4);
        EXPECT_EQ(item.value.Get()->lVal, c.number);
      } else {
        // Text() gives "(not text)" for a variant that is no string, so the case without an id,
        // which expects "", still requires a string.
        EXPECT_EQ(item.Text(), c.text);
      }
    }
  }
  EXPECT_TRUE(TemporaryFiles().empty()) << "every downloaded copy is removed";
}

// Reads the package info from inside local archives of two different makers, then checks archives
// and files that have none to give.
TEST_F(PackageInfoTest, PackagesAnswerFromTheirEmbeddedPackageInfo) {
  // Info-ZIP (a "/" separator, a byte order mark before the first tag) and
  // Python's zipfile (a "\" separator, a character beyond the Basic
  // Multilingual Plane).
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"), "\xEF\xBB\xBF" + PackageInfo("<name>Zipped</name><id>zip-1</id>"));
  WriteFile(Work("tree/roads.lyr"), "layer");
  InfoZip(Work("tree"), Work("zipped.lpk"));
  // The four backslashes become two in the Python source and one in the member's name; \U0001F600
  // is written as the UTF-8 bytes F0 9F 98 80, which the name below must give back.
  PythonZip(Work("python.mpk"), "z.writestr('zyvoinfo\\\\item.pkinfo', '<pkinfo><name>Smile \\U0001F600</name>"
                                "<id>py-1</id><type>Map Package</type></pkinfo>')");
  // A sound archive without a package info; text.qpk below is no archive at all. Both must give
  // the same answer.
  PythonZip(Work("bare.tpk"), "z.writestr('toolbox.tbx', 'no package info')");
  WriteFile(Work("text.qpk"), "not an archive");

  EXPECT_EQ(ItemOf(Work("zipped.lpk").string(), zyvoPackageInfoItemIDString).Text(), "zip-1");
  // The embedded document has no type, so the default answers, as it does for a package info of
  // its own.
  EXPECT_EQ(ItemOf(Work("zipped.lpk").string(), zyvoPackageInfoItemTypeString).Text(), "Layer Package");
  EXPECT_EQ(ItemOf(Work("python.mpk").string(), zyvoPackageInfoItemNameString).Text(), "Smile \xF0\x9F\x98\x80");
  // The size and the unpacked location have no text to report, yet they fail like the ID: without
  // a package info no item is answered.
  for (const zyvoPackageInfoItem item : {zyvoPackageInfoItemIDString, zyvoPackageInfoItemSizeLong,
                                         zyvoPackageInfoItemUnpackedLocationString}) {
    EXPECT_EQ(ItemOf(Work("bare.tpk").string(), item).hr, E_INVALIDARG) << item;
    EXPECT_EQ(ItemOf(Work("text.qpk").string(), item).hr, E_INVALIDARG) << item;
  }
  EXPECT_EQ(ItemOf(Work("missing.lpk").string(), zyvoPackageInfoItemIDString).hr, E_INVALIDARG);
  // A missing local package info gives E_INVALIDARG, while a missing one at an address gives
  // E_FAIL.
  EXPECT_EQ(ItemOf(Work("missing.pkinfo").string(), zyvoPackageInfoItemIDString).hr, E_INVALIDARG);
  EXPECT_EQ(ItemOf(Work("roads.zip").string(), zyvoPackageInfoItemIDString).hr, E_INVALIDARG);
  // The package is a good one, so the null pointer alone accounts for the failure.
  EXPECT_EQ(NewPackageHelper()->GetPackageInfoItem(zyvo::Bstr(Work("zipped.lpk").string()).Get(),
                                                   zyvoPackageInfoItemIDString, nullptr),
            E_POINTER);
  EXPECT_TRUE(TemporaryFiles().empty()) << "the saved copies of the package infos are removed";
}

// The same archive is served in the open and below protected/, so the sign-in is the difference
// between the two downloads.
TEST_F(PackageInfoTest, DownloadedPackagesAndPackageInfosAndTheTokenCheck) {
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"), PackageInfo("<name>Served</name><id>served-1</id>"));
  InfoZip(Work("tree"), Work("served.lpk"));
  const std::string package = Serve("packages/served.lpk", ReadFile(Work("served.lpk")));
  const std::string guarded = Serve("protected/served.lpk", ReadFile(Work("served.lpk")));
  const std::string guardedInfo = Serve("protected/served.pkinfo", PackageInfo("<name>G</name><id>guarded-1</id>"));

  EXPECT_EQ(ItemOf(package, zyvoPackageInfoItemIDString).Text(), "served-1");
  // The last request is the package's download as long as nothing else is asked of the emulator in
  // between.
  const auto agent = Portal().Requests().back().Header("User-Agent");
  EXPECT_EQ(agent, "Mivora FileHandler Package Download");

  // A package that cannot be downloaded leaves the caller's variant alone.
  Item missing;
  // The 42 is a mark: S_OK alone can't tell an answer from none, but an untouched variant still
  // holds it.
  missing.value = zyvo::Variant(LONG{42});
  missing.hr = NewPackageHelper()->GetPackageInfoItem(zyvo::Bstr(Portal().HttpUrl() + "/packages/none.lpk").Get(),
                                                      zyvoPackageInfoItemIDString, missing.value.Get());
  EXPECT_EQ(missing.hr, S_OK);
  ASSERT_EQ(missing.value.Type(), VT_I4);
  EXPECT_EQ(missing.value.Get()->lVal, 42);
  // A package info that isn't there is a failure, unlike the package above.
  EXPECT_EQ(ItemOf(Portal().HttpUrl() + "/infos/none.pkinfo", zyvoPackageInfoItemIDString).hr, E_FAIL);

  // Behind the token check, once signed in.
  StoreAutomaticSignIn(NewSignOn().Get(), "demo", "demo-password");
  // These two addresses are first asked for after the sign-in was stored.
  EXPECT_EQ(ItemOf(guarded, zyvoPackageInfoItemIDString).Text(), "served-1");
  EXPECT_EQ(ItemOf(guardedInfo, zyvoPackageInfoItemIDString).Text(), "guarded-1");
  EXPECT_TRUE(TemporaryFiles().empty()) << "downloaded packages and package infos are removed";
}

// A package info or a package whose reply breaks on the wire gives the
// answer of one that cannot be downloaded (a package info's E_FAIL, a
// package's S_OK with the variant left alone), leaves no temporary file, and
// the next call reads the same address.
class BrokenPackageDownloads : public PackageInfoTest, public ::testing::WithParamInterface<std::string> {};

// Breaks the reply in each of the listed ways and then reads the same address whole, so nothing of
// a broken reply may be kept and used.
TEST_P(BrokenPackageDownloads, BrokenRepliesGiveNoItemAndTheNextCallReadsIt) {
  const bool package = GetParam() == "package";
  const std::string info = PackageInfo("<name>Broken</name><id>broken-1</id>");
  std::string path = "infos/broken.pkinfo", bytes = info;
  if (package) {
    WriteFile(Work("tree/zyvoinfo/item.pkinfo"), info);
    InfoZip(Work("tree"), Work("broken.lpk"));
    // The package info travels inside the archive here; path and bytes are replaced together
    // because the breaks are made to fit the size served.
    path = "packages/broken.lpk", bytes = ReadFile(Work("broken.lpk"));
  }
  const std::string url = Serve(path, bytes);
  // A query would hide the extension that tells a package, so the faults are
  // the emulator's rule for the next request.
  for (const zyvo::testing::BrokenReply& broken : zyvo::testing::BrokenReplies(bytes.size())) {
    SCOPED_TRACE(broken.name);
    // The rule is for one request, so each round sets it again and the call after the loop gets a
    // whole reply.
    Portal().SetFaults("/" + path, broken.faults, 1);
    Item item;
    item.value = zyvo::Variant(LONG{42});
    item.hr = NewPackageHelper()->GetPackageInfoItem(zyvo::Bstr(url).Get(), zyvoPackageInfoItemIDString,
                                                     item.value.Get());
    EXPECT_EQ(item.hr, package ? S_OK : E_FAIL);
    ASSERT_EQ(item.value.Type(), VT_I4);
    // The mark survives in both sources: a package info's failure doesn't clear the variant
    // either.
    EXPECT_EQ(item.value.Get()->lVal, 42);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_EQ(ItemOf(url, zyvoPackageInfoItemIDString).Text(), "broken-1");
}

// GoogleTest allows letters, digits and underscores in the names of parameters, so the blank in
// "package info" has to go.
INSTANTIATE_TEST_SUITE_P(Sources, BrokenPackageDownloads, ::testing::Values("package info", "package"),
                         [](const auto& info) { return info.param == "package" ? "Package" : "PackageInfo"; });

TEST_F(PackageInfoTest, ItsOwnProgressDialogSaysDownloadingPackage) {
  // The blanks stand between the id and the closing tag, where they make the document long without
  // changing its items.
  const std::string url = Serve("infos/slow.pkinfo", PackageInfo("<id>slow</id>" + std::string(200000, ' ')));
  // Throttled past the first progress report.
  zyvo::portal::ResponseFaults slow;
  // About 200000 bytes at 100000 a second take two seconds, long enough for a dialog to appear.
  slow.bytesPerSecond = 100000;
  Portal().SetFaults("/infos/slow.pkinfo", slow);
  EXPECT_EQ(ItemOf(url, zyvoPackageInfoItemIDString).Text(), "slow");
  const zyvo::ui::UiRecord record = user.record();
  ASSERT_FALSE(record.dialogs.empty());
  // A null pointer stands for a dialog without this control, so it is checked before the text is
  // read.
  const zyvo::ui::ControlRecord* headline = record.dialogs.back().control(243);
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->text, u"Downloading package");
}

TEST_F(PackageInfoTest, TheUnpackedLocationComesFromTheCacheWhileItsFolderIsThere) {
  // 7000 milliseconds are 7 seconds, the time that the records of 6, 7 and 8 below are measured
  // against.
  const std::string info = PackageInfo("<name>Roads 2010</name><id>a1-b2</id><created>7000</created>");
  WriteFile(Work("roads.pkinfo"), info);
  fs::create_directories(Work("unpacked/Roads"));
  const std::u16string folder = zyvo::Utf8ToUtf16(Work("unpacked/Roads").string() + "/");
  // The records are written into this folder, so it must be there before the first of them.
  ASSERT_TRUE(MakeCacheFolder());
  struct Case {
    const char* what;
    LONG recorded;
    bool folderThere;
    bool found;
  };
  // A record serves when it is at least as new as the package info, 7 or 8 against 7, and its
  // folder exists; either one missing gives no location.
  for (const Case& c : {Case{"same time", 7, true, true}, Case{"newer record", 8, true, true},
                        Case{"older record", 6, true, false}, Case{"folder gone", 7, false, false}}) {
    SCOPED_TRACE(c.what);
    // Name and ID are the same in each round, so a record replaces the one before. For the missing
    // folder the final slash is cut and "-gone/" added, which gives ".../Roads-gone/".
    ASSERT_TRUE(WriteCacheRecord(u"Roads 2010", u"a1-b2", c.recorded,
                                 c.folderThere ? folder : folder.substr(0, folder.size() - 1) + u"-gone/"));
    const Item item = ItemOf(Work("roads.pkinfo").string(), zyvoPackageInfoItemUnpackedLocationString);
    EXPECT_EQ(item.hr, S_OK);
    if (c.found) EXPECT_EQ(item.Text(), zyvo::Utf16ToUtf8(folder));
    else EXPECT_EQ(item.value.Type(), VT_EMPTY);
  }
}

TEST_F(PackageInfoTest, TheGettersBeforeAnyUnpacking) {
  const zyvo::ComPtr<IPackageHelper> helper = NewPackageHelper();
  // Two strings are filled beforehand, so the test sees that the getters replace what the caller
  // passes in.
  zyvo::Bstr version(std::u16string_view(u"old")), target(std::u16string_view(u"old")), id, location;
  EXPECT_EQ(helper->GetPackageInfoVersion(version.InOut()), S_OK);
  EXPECT_EQ(version.View(), u"9.3.1");
  EXPECT_EQ(helper->GetPackageTargetVersion(target.InOut()), S_OK);
  EXPECT_TRUE(target.Empty());
  EXPECT_EQ(helper->GetPackageInfoID(id.InOut()), S_OK);
  EXPECT_TRUE(id.Empty());
  EXPECT_EQ(helper->GetPackageInfoLocation(location.InOut()), S_OK);
  // The -1 shows that the 0 below was written by the call.
  LONG created = -1;
  EXPECT_EQ(helper->GetPackageInfoCreationTime(&created), S_OK);
  EXPECT_EQ(created, 0);
  zyvo::Bstr resource;
  EXPECT_EQ(helper->GetUnpackedResource(-1, resource.InOut()), E_INVALIDARG);
  // With nothing unpacked even the first index is out of range.
  EXPECT_EQ(helper->GetUnpackedResource(0, resource.InOut()), E_INVALIDARG);
  EXPECT_EQ(helper->GetPackageInfoVersion(nullptr), E_POINTER);
  EXPECT_EQ(helper->GetPackageInfoID(nullptr), E_POINTER);
  EXPECT_EQ(helper->GetPackageInfoLocation(nullptr), E_POINTER);
  EXPECT_EQ(helper->GetPackageInfoCreationTime(nullptr), E_POINTER);
  EXPECT_EQ(helper->GetPackageTargetVersion(nullptr), E_POINTER);
}

}  // namespace
}  // namespace mivora::packages::testing
