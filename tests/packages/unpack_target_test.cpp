// The target application of an unpacking and its folder: the file handler's
// settings, products registered by mivora products add as installers
// register them, and copies of sleep running under the targets' program
// names. These tests alone start such programs (their own lock in ctest).
#include <gtest/gtest.h>

#include "archive_tools.h"
#include "packages/package_target.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "running_copy.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "zyvo/platform_components.h"

namespace mivora::packages::testing {
namespace {

using zyvo::testing::RunningCopy;

constexpr zyvoPackageTargetOption kAutomatic = zyvoPackageTargetOptionAutomatic;
constexpr zyvoPackageTargetOption kCorvel = zyvoPackageTargetOptionCorvel;
constexpr zyvoPackageTargetOption kVoyel = zyvoPackageTargetOptionVoyel;

// Each test gets its own fixture object, so the profile is built before SetUp and outlives the
// locals of the test body, including running copies whose programs lie in the profile's folder.
class UnpackTargetTest : public ::testing::Test {
 protected:
  // Without this registration no target is found at all, even while a target program runs;
  // UnpackTargetUnregistered, at the end, leaves it out to show that.
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    Mivora({"register", "--user"});
  }

  // An ASSERT needs a function returning void and leaves just this helper, not its caller. A
  // failure during SetUp still keeps the test body from running, but one in a later AddProduct
  // lets the test go on.
  static void Mivora(const std::vector<std::string>& words) {
    const zyvo::testing::ProgramResult result = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), words);
    ASSERT_EQ(result.exitCode, 0) << result.output;
  }
  // Products added without a folder argument share "installed"; a test that cares what lies in a
  // product's folder passes one of its own.
  void AddProduct(const std::string& code, const std::string& version, const std::string& folder = "installed") {
    Mivora({"products", "add", code, version, profile.Path(folder)});
  }
  // Drops every product with the key itself. The result is ignored, so calling it when nothing is
  // registered does no harm.
  void RemoveProducts() { RegDeleteTree(HKEY_LOCAL_MACHINE, kInstalledProductsKey); }

  // Opens the key afresh on each call, so no handle is held across the RegDeleteTree in the
  // settings loop and the key is there again for the next write.
  zyvo::RegKey Settings() { return zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kFileHandlerSettingsKey)); }
  std::u16string Path(const std::string& relative) const { return zyvo::Utf8ToUtf16(profile.Path(relative)); }
  std::u16string CorvelFolder() const { return Path("home/Documents/Mivora/Packages/"); }
  std::u16string VoyelFolder() const { return Path("tmp/Mivora Voyel/Layer Packages/"); }

  // The copies of sleep live outside the profile's folders the tests look at.
  RunningCopy Run(const std::string& name) { return RunningCopy(profile.Path("programs"), name); }

  struct Choice {
    bool chosen;
    zyvoPackageTargetOption option;
    std::u16string folder;
  };
  // The option goes in as the request and comes back as the target picked: kAutomatic can return
  // as kCorvel or kVoyel. When nothing is chosen it stays kAutomatic.
  static Choice Choose(zyvoPackageTargetOption option) {
    Choice choice{false, option, u""};
    choice.chosen = ChooseUnpackLocation(choice.option, choice.folder);
    return choice;
  }

  zyvo::testing::TempProfile profile;
};

TEST_F(UnpackTargetTest, LocationSettingsAndDefaultFolders) {
  EXPECT_EQ(ReadLocationSetting(kCorvel), CorvelFolder());
  EXPECT_EQ(ReadLocationSetting(kVoyel), VoyelFolder());
  EXPECT_EQ(ReadLocationSetting(kAutomatic), u"");
  EXPECT_TRUE(Settings().ReadDword(kPackageLocationOptionValue) == std::nullopt) << "reading writes no value";

  // An empty optional means the value is not written to the registry at all, which differs from
  // writing an empty string.
  struct Case {
    std::optional<DWORD> option;
    std::optional<std::u16string> location;
    bool usersFolder;
  };
  const std::u16string mine = Path("my packages/here");
  // The user's folder counts only when the option is 1 and the location is not empty. An option of
  // 0, 2 or none leaves the default folders in force although a location is stored.
  const Case cases[] = {
      {1, mine, true},  {1, u"", false},     {1, std::nullopt, false},
      {0, mine, false}, {2, mine, false},    {std::nullopt, mine, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.option) + " " + zyvo::Utf16ToUtf8(c.location.value_or(u"(none)")));
    // Start each row from no settings and no folder. Otherwise the option 1 of an earlier row
    // would still apply in the row that writes none, and a folder left behind would hide which row
    // made it.
    RegDeleteTree(HKEY_CURRENT_USER, kFileHandlerSettingsKey);
    fs::remove_all(profile.Path("my packages"));
    if (c.option) Settings().WriteDword(kPackageLocationOptionValue, *c.option);
    if (c.location) Settings().WriteString(kPackageLocationValue, *c.location);
    EXPECT_EQ(ReadLocationSetting(kCorvel), c.usersFolder ? mine : CorvelFolder());
    EXPECT_EQ(ReadLocationSetting(kVoyel), c.usersFolder ? mine : VoyelFolder());
    EXPECT_EQ(fs::is_directory(profile.Path("my packages/here")), c.usersFolder) << "the user's folder is made";
  }

  // A folder that cannot be made is still the setting; choosing it fails.
  WriteFile(profile.Path("a file"), "x");
  Settings().WriteDword(kPackageLocationOptionValue, 1);
  Settings().WriteString(kPackageLocationValue, Path("a file/below"));
  EXPECT_EQ(ReadLocationSetting(kCorvel), Path("a file/below"));
  // With a Corvel installed, the refusal below comes from the folder, which cannot be made beneath
  // a plain file, and not from a missing product.
  AddProduct("1", "10.0");
  EXPECT_FALSE(Choose(kCorvel).chosen);

  // The value has not been written since the loop last cleared the key, so this checks the
  // default. After it, 2 shows that a number other than 1 also switches keeping on.
  EXPECT_FALSE(KeepDownloadFile());
  Settings().WriteDword(kKeepDownloadFileValue, 2);
  EXPECT_TRUE(KeepDownloadFile());
  Settings().WriteDword(kKeepDownloadFileValue, 0);
  EXPECT_FALSE(KeepDownloadFile());
}

TEST_F(UnpackTargetTest, InstalledTargetsWhenNothingRuns) {
  struct Product {
    const char* code;
    const char* version;
    bool marker;  // bin/pruilib.dll in its folder
  };
  struct Case {
    const char* what;
    std::vector<Product> products;
    std::optional<zyvoPackageTargetOption> automatic;  // none: no target
    bool corvel, voyel;
  };
  // In the "both" row Voyel is added first and Corvel still wins. Code 0 counts as a Corvel only
  // with the marker file in its folder, while code 2 gains nothing from the same file.
  const Case cases[] = {
      {"nothing installed", {}, std::nullopt, false, false},
      {"Corvel", {{"1", "10.0", false}}, kCorvel, true, false},
      {"Voyel", {{"4", "1500", false}}, kVoyel, false, true},
      {"both", {{"4", "1500", false}, {"1", "9.3", false}}, kCorvel, true, true},
      {"the marked base is a Corvel", {{"0", "10.0", true}}, kCorvel, true, false},
      {"the unmarked base is not", {{"0", "10.0", false}}, std::nullopt, false, false},
      {"other products are not", {{"2", "10.0", true}, {"5", "1.0", false}}, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveProducts();
    // The marked and the unmarked base both use installed/0-10.0, so a marker left from the first
    // would turn the second into a Corvel.
    fs::remove_all(profile.Path("installed"));
    for (const Product& p : c.products) {
      const std::string folder = std::string("installed/") + p.code + "-" + p.version;
      if (p.marker) WriteFile(profile.Path(folder + "/bin/pruilib.dll"), "marker");
      AddProduct(p.code, p.version, folder);
    }
    const Choice automatic = Choose(kAutomatic);
    EXPECT_EQ(automatic.chosen, c.automatic.has_value());
    if (c.automatic) {
      EXPECT_EQ(automatic.option, *c.automatic);
      EXPECT_EQ(automatic.folder, *c.automatic == kCorvel ? CorvelFolder() : VoyelFolder());
      EXPECT_TRUE(fs::is_directory(zyvo::Utf16ToUtf8(automatic.folder))) << "the folder is made";
    } else {
      EXPECT_EQ(automatic.option, kAutomatic);
    }
    // An explicit target is judged by itself: with both products installed each of the two is
    // chosen, whichever one automatic prefers.
    const Choice corvel = Choose(kCorvel), voyel = Choose(kVoyel);
    EXPECT_EQ(corvel.chosen, c.corvel);
    EXPECT_EQ(voyel.chosen, c.voyel);
    if (c.corvel) {
      EXPECT_EQ(corvel.folder, CorvelFolder());
    }
    if (c.voyel) {
      EXPECT_EQ(voyel.folder, VoyelFolder());
    }
    // A value outside the three options is refused whatever is installed.
    EXPECT_FALSE(Choose(static_cast<zyvoPackageTargetOption>(7)).chosen);
  }
}

TEST_F(UnpackTargetTest, ARunningTargetComesBeforeTheInstalledOnes) {
  AddProduct("4", "1500");  // only Voyel is installed
  {
    const RunningCopy plotra = Run("Plotra");
    ASSERT_TRUE(plotra.started());
    EXPECT_TRUE(IsProcessRunning(u"Plotra"));
    EXPECT_TRUE(IsProcessRunning(u"pLOTRA")) << "letters in either case";
    // The match works one way: a running program may have a longer name than the one asked for,
    // but not a shorter one.
    EXPECT_FALSE(IsProcessRunning(u"Plotra2"));
    const Choice automatic = Choose(kAutomatic);
    EXPECT_TRUE(automatic.chosen) << "the running Corvel needs no installation";
    EXPECT_EQ(automatic.option, kCorvel);
    EXPECT_EQ(automatic.folder, CorvelFolder());
    EXPECT_FALSE(Choose(kCorvel).chosen) << "an explicit target must be installed";

    // Plotra is still running here, since its copy lives until the end of this block.
    const RunningCopy qx = Run("Qx");
    ASSERT_TRUE(qx.started());
    EXPECT_EQ(Choose(kAutomatic).option, kCorvel) << "Corvel wins when both run";
  }
  EXPECT_FALSE(IsProcessRunning(u"Plotra"));

  AddProduct("1", "10.0");
  {
    const RunningCopy qx = Run("qx");
    ASSERT_TRUE(qx.started());
    EXPECT_EQ(Choose(kAutomatic).option, kVoyel) << "the running Voyel before the installed Corvel";
  }
  {
    // A program whose name goes on after the target's counts as the target.
    const RunningCopy longer = Run("PlotraViewer-2");
    ASSERT_TRUE(longer.started());
    EXPECT_TRUE(IsProcessRunning(u"Plotra"));
    // With no product left, the longer-named program alone must account for the Corvel found.
    RemoveProducts();
    EXPECT_EQ(Choose(kAutomatic).option, kCorvel);
  }
  EXPECT_EQ(Choose(kAutomatic).chosen, false);
}

TEST_F(UnpackTargetTest, TargetVersionsAndTheirSubfolders) {
  const std::u16string package = Path("package/");
  fs::create_directories(profile.Path("package/v10"));
  struct Product {
    const char* code;
    const char* version;
  };
  struct Case {
    const char* what;
    std::vector<Product> products;
    zyvoPackageTargetOption option;
    std::u16string version;
    bool intoV10;
  };
  // Corvel takes the version of its first product, so 9.3 before 10.0 gives 9.3. Voyel passes over
  // numbers without a version, so 1200 before 1500 gives 10.0, and it ends with an empty version
  // if none fits.
  const Case cases[] = {
      {"Corvel 10.0", {{"1", "10.0"}}, kCorvel, u"10.0", true},
      {"Corvel 9.3 has no subfolder", {{"1", "9.3"}}, kCorvel, u"9.3", false},
      {"the first Corvel's version", {{"1", "9.3"}, {"1", "10.0"}}, kCorvel, u"9.3", false},
      {"Voyel 1500 is 10.0", {{"4", "1500"}}, kVoyel, u"10.0", true},
      {"Voyel 900 and 1200 have none", {{"4", "900"}, {"4", "1200"}}, kVoyel, u"", false},
      {"the walk goes on past them", {{"4", "1200"}, {"4", "1500"}}, kVoyel, u"10.0", true},
      {"automatic takes the installed Voyel", {{"4", "1500"}}, kAutomatic, u"10.0", true},
      {"Corvel's version for Voyel is none", {{"1", "10.0"}}, kVoyel, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveProducts();
    for (const Product& p : c.products) AddProduct(p.code, p.version);
    // The stale text shows that the version is overwritten even when the result is empty, unlike
    // the case further down where there is no target and it is kept.
    std::u16string folder = package, version = u"stale";
    DetectTargetVersion(folder, c.option, version);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(folder, c.intoV10 ? package + u"v10/" : package);
  }

  // The subfolder must be there.
  RemoveProducts();
  AddProduct("1", "10.0");
  // This folder has no v10 inside, so the version is still reported but the path stays as it was.
  std::u16string folder = Path("flat/"), version;
  fs::create_directories(profile.Path("flat"));
  DetectTargetVersion(folder, kCorvel, version);
  EXPECT_EQ(version, u"10.0");
  EXPECT_EQ(folder, Path("flat/"));

  // No target: nothing changes.
  RemoveProducts();
  folder = package;
  version = u"kept";
  DetectTargetVersion(folder, kAutomatic, version);
  EXPECT_EQ(version, u"kept");
  const RunningCopy qx = Run("Qx");
  ASSERT_TRUE(qx.started());
  AddProduct("4", "1500");
  AddProduct("1", "10.0");
  DetectTargetVersion(folder, kAutomatic, version);
  EXPECT_EQ(version, u"10.0") << "the running Voyel's";
}

TEST(UnpackTargetUnregistered, NoEnumeratorNoTarget) {
  zyvo::testing::TempProfile profile;
  // Declared after the profile, so the copy is destroyed before the folder that holds its program.
  // In a registered profile this running Plotra would be enough for automatic to choose Corvel.
  const RunningCopy plotra(profile.Path("programs"), "Plotra");
  ASSERT_TRUE(plotra.started());
  zyvoPackageTargetOption option = kAutomatic;
  std::u16string folder, version = u"kept";
  EXPECT_FALSE(ChooseUnpackLocation(option, folder));
  EXPECT_EQ(option, kAutomatic);
  DetectTargetVersion(folder, kAutomatic, version);
  EXPECT_EQ(version, u"kept");
}

}  // namespace
}  // namespace mivora::packages::testing
