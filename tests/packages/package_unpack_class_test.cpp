// PackageHelper's UnpackPackage and DownloadAndUnpack as hosts call them:
// packages made by Info-ZIP zip and Python's zipfile, package infos and
// packages served by the emulator (also behind its token check), products
// registered by mivora products add. Every test names its target (or its
// folder), so none depends on the programs that run meanwhile.
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "broken_replies.h"
#include "package_class_fixture.h"
#include "packages/package_cache.h"
#include "packages/package_target.h"
#include "registry/reg_key.h"
#include "zyvo/unknown.h"
#include "run_program.h"
#include "small_file_system.h"

namespace mivora::packages::testing {
namespace {

// Unpacks packages through UnpackPackage and DownloadAndUnpack in this process and checks the
// answers together with what is left on disk. A test usually builds an archive with MakePackage,
// serves it when a download is wanted, and calls Unpack or DownloadAndUnpack; the helpers gather
// the in-and-out arguments and resources so they can be compared. Two things outlast a helper
// object and decide later calls: the cache record for a name and ID, which leads back to the
// folder already unpacked, and the download cache below the temporary folder. Tests therefore use
// a new ID, or remove the cache, when they need a fresh unpacking.
constexpr zyvoPackageTargetOption kCorvel = zyvoPackageTargetOptionCorvel;
constexpr zyvoPackageTargetOption kVoyel = zyvoPackageTargetOptionVoyel;

// A host's callback: records the ends of the downloads it was told of, and
// cancels at the first progress report when asked to.
class RecordingCallback final : public zyvo::Unowned<RecordingCallback, IDownloadCallback> {
 public:
  explicit RecordingCallback(bool cancel) : cancel_(cancel) {}
  // Just the address is kept; the name and the size are not looked at.
  HRESULT Start(BSTR bsURL, BSTR, LONG) override {
    starts.push_back(zyvo::Bstr(zyvo::BstrView(bsURL)).Utf8());
    return S_OK;
  }
  HRESULT Finish(VARIANT_BOOL success) override {
    finishes.push_back(success == VARIANT_TRUE);
    return S_OK;
  }
  // The answer in bContinue decides whether the download goes on; S_OK is returned in both cases,
  // so a cancel is not an error of the callback.
  HRESULT Update(LONG, LONG, LONG, VARIANT_BOOL* bContinue) override {
    *bContinue = cancel_ ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  std::vector<std::string> starts;
  // In the order of the calls, so a test can check both how many ends were reported and how they
  // went.
  std::vector<bool> finishes;

 private:
  bool cancel_;
};

// Bytes that deflate cannot shrink much.
std::string Varied(std::size_t size) {
  // The seed is fixed, so the same size gives the same bytes; a test can compare an unpacked file
  // with a second call.
  std::string bytes(size, '\0');
  std::uint32_t x = 12345;
  // The top byte is taken because the low bits of such a generator repeat soon: the lowest eight
  // come round after 256 steps.
  for (char& c : bytes) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  return bytes;
}

struct Unpacked {
  // The starting values here and in count are ones no successful call gives, so an answer that was
  // not written stands out.
  HRESULT hr = E_UNEXPECTED;
  zyvoPackageTargetOption option{};
  std::string folder;
  LONG count = -1;
  std::vector<std::string> resources;  // sorted: the folder lists them in its own order
};

// Builds packages, runs the calls and counts requests; the products, settings and cache the calls
// consult all belong to the test's own profile.
class PackageUnpackTest : public PackageClassFixture {
 protected:
  // Registers a product through the program itself, so the helper finds it as it would a user's. A
  // failed assertion here leaves this function but not the calling test.
  void AddProduct(const std::string& code, const std::string& version) {
    const auto result = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"),
                                                  {"products", "add", code, version, profile.Path("installed")});
    ASSERT_EQ(result.exitCode, 0) << result.output;
  }
  // Create gives the test a key to write to before any setting was made.
  zyvo::RegKey Settings() { return zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kFileHandlerSettingsKey)); }

  // A package of the files (path, contents) with a package info, zipped by Info-ZIP zip.
  fs::path MakePackage(const std::string& file, const std::string& info,
                       const std::vector<std::pair<std::string, std::string>>& files) {
    // A new tree for each package keeps the files of an earlier one out of the archive.
    const fs::path tree = Work("trees/" + std::to_string(trees_++));
    // An empty info makes a package without zyvoinfo, which UnpackPackage has to refuse.
    if (!info.empty()) WriteFile(tree / "zyvoinfo/item.pkinfo", info);
    for (const auto& [path, bytes] : files) WriteFile(tree / path, bytes);
    // Info-ZIP zip adds to an archive that exists, so the old members would stay in a package made
    // again under the same name.
    fs::remove(Work(file));
    InfoZip(tree, Work(file));
    return Work(file);
  }
  // The time 7000000 is in milliseconds and comes back as 7000; more goes inside the root element,
  // after the version.
  static std::string RoadsInfo(const std::string& id = "roads-1", const std::string& more = "") {
    return PackageInfo("<name>Roads</name><id>" + id + "</id><created>7000000</created><version>10.0</version>" + more);
  }

  static Unpacked Unpack(IPackageHelper* helper, const std::string& source, zyvoPackageTargetOption option,
                         const std::string& into = "", const std::string& id = "",
                         IDownloadCallback* callback = nullptr) {
    // The option and the folder are passed in as wishes and read back as results, which may differ
    // from what was asked.
    Unpacked u;
    u.option = option;
    zyvo::Bstr folder(into);
    u.hr = helper->UnpackPackage(zyvo::Bstr(source).Get(), zyvo::Bstr(id).Get(), callback, &u.option,
                                 folder.InOut(), &u.count);
    u.folder = folder.Utf8();
    // The paths are held by the helper, so they are fetched from the same object that unpacked. A
    // count of 0 or -1 skips the loop.
    for (LONG i = 0; i < u.count; ++i) {
      zyvo::Bstr resource;
      EXPECT_EQ(helper->GetUnpackedResource(i, resource.InOut()), S_OK);
      u.resources.push_back(resource.Utf8());
    }
    std::sort(u.resources.begin(), u.resources.end());
    return u;
  }
  // With a new helper for the call, whatever it knows of an earlier unpacking has to come from the
  // cache on disk.
  static Unpacked Unpack(const std::string& source, zyvoPackageTargetOption option, const std::string& into = "",
                         const std::string& id = "", IDownloadCallback* callback = nullptr) {
    return Unpack(NewPackageHelper().Get(), source, option, into, id, callback);
  }

  // Where a Corvel target's packages go when the caller names no folder and the settings name
  // none.
  std::string Packages() const { return profile.Path("home/Documents/Mivora/Packages"); }
  // It lies in the temporary folder, so TemporaryFiles() lists it once a download has made it.
  std::string DownloadCache() const { return profile.Path("tmp/zyvopackagedownloadcache"); }
  // The names in a folder.
  static std::set<std::string> Names(const fs::path& folder) {
    // A folder that doesn't exist gives the empty set too, so an empty answer doesn't show that
    // the folder is there. Folders below it are not entered.
    std::set<std::string> names;
    if (fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }
  // DownloadAndUnpack of the package at url into folder as the demo user;
  // answers, when given, receives the name, ID and type.
  static HRESULT DownloadAndUnpack(const std::string& url, const fs::path& folder,
                                   const std::string& password = "demo-password",
                                   std::vector<std::string>* answers = nullptr) {
    zyvo::ComPtr<IPackageHelperAdmin> admin;
    EXPECT_EQ(NewPackageHelper().As(&admin), S_OK);
    // The expectation above has already failed the test here; returning keeps the null pointer
    // from being used.
    if (!admin) return E_NOINTERFACE;
    zyvo::Bstr name(std::string("stale")), id, type;
    const HRESULT hr = admin->DownloadAndUnpack(zyvo::Bstr(url).Get(), zyvo::Bstr(folder.string()).Get(),
                                                zyvo::Bstr(std::string("demo")).Get(), zyvo::Bstr(password).Get(),
                                                name.Out(), id.Out(), type.Out());
    if (answers) *answers = {name.Utf8(), id.Utf8(), type.Utf8()};
    return hr;
  }
  // A package info that names the package at location.
  static std::string ServeInfoFor(const std::string& name, const std::string& location) {
    // The name serves as the ID as well, so the cache record of such a package is looked up with
    // the same text twice.
    return Serve("infos/" + name + ".pkinfo", PackageInfo("<name>" + name + "</name><id>" + name +
                                                          "</id><packagelocation>" + location + "</packagelocation>"));
  }

  // The requests for the path that reached the emulator.
  static std::size_t RequestsFor(const std::string& path) {
    // Paths are compared decoded and without their query: a request for Roads%202010.lpk counts as
    // "/packages/Roads 2010.lpk".
    const auto requests = Portal().Requests();
    return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
  }

 private:
  int trees_ = 0;
};

// Follows one package file through a first unpacking, the reuse of its folder, and other packages
// that want the same folder name.
TEST_F(PackageUnpackTest, APackageFileUnpacksBelowTheTargetsFolderOnce) {
  AddProduct("1", "9.3");
  // All four files are unpacked, but just a.lyr and B.LYR are resources: the extension is matched
  // in any case, and files in subfolders don't count.
  const fs::path package = MakePackage("roads.lpk", RoadsInfo(),
                                       {{"a.lyr", "a"}, {"B.LYR", "b"}, {"notes.txt", "n"}, {"sub/c.lyr", "c"}});
  // Kept for the getters below, which answer for the last unpacking of this object.
  const zyvo::ComPtr<IPackageHelper> helper = NewPackageHelper();
  const Unpacked first = Unpack(helper.Get(), package, kCorvel);
  ASSERT_EQ(first.hr, S_OK);
  // Named after the file roads.lpk; the package info's name is Roads.
  const std::string folder = Packages() + "/roads/";
  EXPECT_EQ(first.folder, folder);
  EXPECT_EQ(first.option, kCorvel);
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.resources, (std::vector<std::string>{folder + "B.LYR", folder + "a.lyr"}));
  EXPECT_EQ(Names(folder), (std::set<std::string>{"B.LYR", "a.lyr", "notes.txt", "sub"})) << "zyvoinfo goes";
  EXPECT_TRUE(TemporaryFiles().empty()) << "the temporary copy goes";

  // The package info it held, and the target's version.
  zyvo::Bstr id, version, target;
  LONG created = 0;
  EXPECT_EQ(helper->GetPackageInfoID(id.InOut()), S_OK);
  EXPECT_EQ(id.Utf8(), "roads-1");
  EXPECT_EQ(helper->GetPackageInfoVersion(version.InOut()), S_OK);
  EXPECT_EQ(version.Utf8(), "10.0");
  EXPECT_EQ(helper->GetPackageInfoCreationTime(&created), S_OK);
  EXPECT_EQ(created, 7000);
  EXPECT_EQ(helper->GetPackageTargetVersion(target.InOut()), S_OK);
  // The version of the registered product, not the 10.0 of the package info.
  EXPECT_EQ(target.Utf8(), "9.3");

  // The cache remembers it, so the next unpacking keeps that folder and
  // removes its own fresh extraction.
  LONG recorded = 7000;
  std::u16string cached;
  ASSERT_TRUE(LookUpCacheRecord(u"Roads", u"roads-1", recorded, cached));
  EXPECT_EQ(zyvo::Utf16ToUtf8(cached), folder);
  // A mark: unpacking into this folder again would bring back the "a".
  WriteFile(folder + "a.lyr", "changed by the user");
  const Unpacked again = Unpack(package, kCorvel);
  ASSERT_EQ(again.hr, S_OK);
  EXPECT_EQ(again.folder, folder);
  EXPECT_EQ(again.resources, first.resources);
  // No roads1 is left, so the second extraction was removed after the record was found.
  EXPECT_EQ(Names(Packages()), (std::set<std::string>{"roads"}));
  EXPECT_EQ(Names(folder), (std::set<std::string>{"B.LYR", "a.lyr", "notes.txt", "sub"}));
  EXPECT_EQ(ReadFile(folder + "a.lyr"), "changed by the user") << "the recorded folder is used as it is";

  // Another package of the same file name: a folder of its own, numbered.
  for (const char* expected : {"roads1", "roads2"}) {
    // The new ID has no record, so the folder can't be shared, and roads is taken: the first
    // package gets roads1 and the second roads2.
    const fs::path other = MakePackage("roads.lpk", RoadsInfo(std::string("other-") + expected), {{"x.lyr", "x"}});
    const Unpacked next = Unpack(other, kCorvel);
    ASSERT_EQ(next.hr, S_OK);
    EXPECT_EQ(next.folder, Packages() + "/" + expected + "/");
    EXPECT_EQ(next.resources, std::vector<std::string>{next.folder + "x.lyr"});
  }
}

// Asks for Voyel each time and checks which files are listed for a type of package and whether the
// answer turns to Corvel. No product is added, because the caller's folder is given.
TEST_F(PackageUnpackTest, ResourcesByTypeAndTheTargetTheyForce) {
  struct Case {
    const char* what;
    std::string file;
    std::string type;  // the package info's type element; empty: none
    std::vector<std::string> files;
    std::vector<std::string> resources;  // "" is the folder itself
    zyvoPackageTargetOption option;      // Voyel was asked for
  };
  // One .lut file pushes the .lyr files out of a layer package's list and forces Corvel. The map
  // package shows that a folder called folder.mxd is no resource, and that the same type keeps
  // Voyel as .lpk but not as .mpk. An unknown type still unpacks, with no resources.
  const Case cases[] = {
      {"lut files force Corvel", "l.lpk", "Layer Package", {"a.lut", "b.LUT", "c.lyr"}, {"a.lut", "b.LUT"}, kCorvel},
      {"lyr files without lut", "l.lpk", "layer package", {"c.lyr", "d.mxd"}, {"c.lyr"}, kVoyel},
      {"no type is a layer package", "l.lpk", "", {"c.lyr"}, {"c.lyr"}, kVoyel},
      {"schema package", "s.lpk", "Schema Package", {"c.lyr", "v.lut"}, {"v.lut"}, kCorvel},
      {"map package", "m.lpk", "Map Package", {"m.mxd", "c.lyr", "folder.mxd/x"}, {"m.mxd"}, kVoyel},
      {"map package extension", "m.mpk", "Map Package", {"m.mxd"}, {"m.mxd"}, kCorvel},
      {"toolbox package", "t.tpk", "TOOLBOX PACKAGE", {"t.tbx", "c.lyr"}, {"t.tbx"}, kCorvel},
      {"mivora package", "p.qpk", "Mivora Package", {"a.lyr", "b.tbx"}, {""}, kCorvel},
      {"unknown type", "u.lpk", "Basemap", {"a.lyr", "m.mxd"}, {}, kVoyel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& f : c.files) files.push_back({f, "data"});
    const std::string type = c.type.empty() ? "" : "<type>" + c.type + "</type>";
    // The ID is the case's own text, so no case finds the folder recorded by another.
    const fs::path package = MakePackage(c.file, PackageInfo("<name>P</name><id>" + std::string(c.what) + "</id>" + type), files);
    const std::string into = Work("into/" + std::string(c.what)).string();
    const Unpacked u = Unpack(package, kVoyel, into);
    ASSERT_EQ(u.hr, S_OK);
    EXPECT_EQ(u.folder, into + "/" + package.stem().string() + "/");
    std::vector<std::string> expected;
    // For the Mivora package r is empty, which leaves the folder itself as the one resource.
    for (const std::string& r : c.resources) expected.push_back(u.folder + r);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(u.resources, expected);
    EXPECT_EQ(u.count, static_cast<LONG>(expected.size()));
    EXPECT_EQ(u.option, c.option);
  }
}

// Each source must fail without touching the caller's folder name, and the files on disk show how
// far the call got before it gave up.
TEST_F(PackageUnpackTest, WhatIsNotAPackageFailsWithNothingOutsideTheTarget) {
  const std::string into = Work("into").string();
  WriteFile(Work("text.lpk"), "this is text, not an archive");
  PythonZip(Work("hostile.lpk"), "z.writestr('zyvoinfo/item.pkinfo', '<p><id>h</id></p>')\n"
                                 "z.writestr('../outside.lyr', 'evil')");
  MakePackage("no-info.lpk", "", {{"a.lyr", "a"}});
  const fs::path broken = Work("broken.lpk");
  // Python's zipfile stores members uncompressed by default, so the run of x can be found in the
  // archive and changed in place.
  PythonZip(broken, "z.writestr('zyvoinfo/item.pkinfo', '<p><id>b</id></p>')\nz.writestr('big.lyr', 'x' * 300000)");
  // As many bytes are put in as are taken out, so the sizes and offsets in the archive still hold
  // and the checksum is what fails.
  PatchFile(broken, std::string(64, 'x'), std::string(64, 'y'));  // stored data changed: its checksum fails
  struct Case {
    const char* what;
    std::string source;
    HRESULT hr;
  };
  // The extension is judged first: roads.zip doesn't exist either, yet it gives E_INVALIDARG and
  // not the E_FAIL of missing.lpk.
  const Case cases[] = {
      {"text with a package extension", Work("text.lpk"), E_FAIL},
      {"a name reaching outside", Work("hostile.lpk"), E_FAIL},
      {"no package info inside", Work("no-info.lpk"), E_FAIL},
      {"a missing file", Work("missing.lpk"), E_FAIL},
      {"another extension", Work("roads.zip"), E_INVALIDARG},
      {"a package address (only through a package info)", Portal().HttpUrl() + "/none.lpk", E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Unpacked u = Unpack(c.source, kCorvel, into);
    EXPECT_EQ(u.hr, c.hr);
    EXPECT_EQ(u.folder, into) << "the caller's folder stays as given";
    EXPECT_EQ(u.count, 0);
  }
  // The package without a package info is found out after its extraction, so its folder stays.
  EXPECT_EQ(Names(into), (std::set<std::string>{"no-info"})) << "neither the text nor the refused archive was extracted";
  // The name "../outside.lyr" would land here if counted from the caller's folder, and one level
  // lower if counted from the package's own folder.
  EXPECT_FALSE(fs::exists(Work("outside.lyr")));
  EXPECT_FALSE(fs::exists(Work("into/outside.lyr")));
  EXPECT_EQ(Unpack(broken, kCorvel, into).hr, E_FAIL);
  EXPECT_FALSE(fs::exists(Work("into/broken/big.lyr"))) << "no partial file";
  EXPECT_TRUE(TemporaryFiles().empty());

  const zyvo::ComPtr<IPackageHelper> helper = NewPackageHelper();
  zyvoPackageTargetOption option = kCorvel;
  zyvo::Bstr folder;
  LONG count = 0;
  const zyvo::Bstr source(Work("text.lpk").string());
  // Each of the three calls leaves out one pointer the call must write through: the option, the
  // folder and the count.
  EXPECT_EQ(helper->UnpackPackage(source.Get(), nullptr, nullptr, nullptr, folder.InOut(), &count), E_POINTER);
  EXPECT_EQ(helper->UnpackPackage(source.Get(), nullptr, nullptr, &option, nullptr, &count), E_POINTER);
  EXPECT_EQ(helper->UnpackPackage(source.Get(), nullptr, nullptr, &option, folder.InOut(), nullptr), E_POINTER);
}

// Goes through the places a package can end up in: the recorded folder, the caller's, the target's
// own and the one from the settings. Between the steps the cache is removed, since a record would
// win over the rest.
TEST_F(PackageUnpackTest, TheCallersFolderTheTargetAndTheLocationSetting) {
  const fs::path package = MakePackage("roads.lpk", RoadsInfo(), {{"a.lyr", "a"}});
  // A regular file where a folder is needed: nothing can be created below it, not even by root,
  // which file permissions would not stop.
  WriteFile(Work("a file"), "x");

  // The caller's folder is made when missing; one that cannot be made fails.
  const Unpacked made = Unpack(package, kVoyel, Work("new/folder").string());
  ASSERT_EQ(made.hr, S_OK);
  EXPECT_EQ(made.folder, Work("new/folder/roads/").string());
  // The folder of that unpacking comes before the caller's: without it, the
  // caller's folder is used.
  EXPECT_EQ(Unpack(package, kCorvel, Work("a file/below").string()).hr, S_OK);
  // Without its records the helper has forgotten the folder, so the next call depends on the
  // caller's.
  fs::remove_all(profile.Path("home/.local/share/ZYVO/MivoraPackageCache"));
  EXPECT_EQ(Unpack(package, kCorvel, Work("a file/below").string()).hr, E_FAIL);

  // Without a folder, the requested target must be installed.
  AddProduct("1", "9.3");
  // Corvel was added, not Voyel. The 9 below is no known target and fails the same way.
  EXPECT_EQ(Unpack(package, kVoyel).hr, E_FAIL);
  EXPECT_EQ(Unpack(package, static_cast<zyvoPackageTargetOption>(9)).hr, E_FAIL);
  // The last successful unpacking was forgotten above, so this one goes to the default folder.
  const Unpacked corvel = Unpack(package, kCorvel);
  ASSERT_EQ(corvel.hr, S_OK);
  EXPECT_EQ(corvel.folder, Packages() + "/roads/");

  // The user's own location, and one that cannot be made.
  fs::remove_all(profile.Path("home/.local/share/ZYVO/MivoraPackageCache"));
  // The option switches the user's location on and the next value names it; both are written
  // before the call.
  Settings().WriteDword(kPackageLocationOptionValue, 1);
  Settings().WriteString(kPackageLocationValue, zyvo::Utf8ToUtf16(Work("mine").string()));
  const Unpacked mine = Unpack(package, kCorvel);
  ASSERT_EQ(mine.hr, S_OK);
  EXPECT_EQ(mine.folder, Work("mine/roads/").string());
  fs::remove_all(profile.Path("home/.local/share/ZYVO/MivoraPackageCache"));
  Settings().WriteString(kPackageLocationValue, zyvo::Utf8ToUtf16(Work("a file/mine").string()));
  EXPECT_EQ(Unpack(package, kCorvel).hr, E_FAIL);
}

// An unpacking for this Voyel version must report the v10 folder with its files, not the package's
// top folder.
TEST_F(PackageUnpackTest, AVoyelOf1500ReportsTheResourcesOfTheV10Folder) {
  AddProduct("4", "1500");
  const fs::path package = MakePackage("roads.lpk", RoadsInfo(), {{"old.lyr", "9"}, {"v10/new.lyr", "10"}});
  const zyvo::ComPtr<IPackageHelper> helper = NewPackageHelper();
  const Unpacked u = Unpack(helper.Get(), package, kVoyel);
  ASSERT_EQ(u.hr, S_OK);
  const std::string folder = profile.Path("tmp/Mivora Voyel/Layer Packages/roads/v10/");
  // This Voyel's packages go below the temporary folder, not into Documents as Corvel's do.
  EXPECT_EQ(u.folder, folder);
  EXPECT_EQ(u.resources, std::vector<std::string>{folder + "new.lyr"});
  zyvo::Bstr target;
  EXPECT_EQ(helper->GetPackageTargetVersion(target.InOut()), S_OK);
  // The product was added as 1500 and is reported as 10.0.
  EXPECT_EQ(target.Utf8(), "10.0");
}

// Follows a package info address through a download, a reuse without one, and a second download
// whose file is kept.
TEST_F(PackageUnpackTest, APackageInfoAddressDownloadsOnceThenTheCachedFolderIsUsed) {
  AddProduct("1", "9.3");
  const fs::path package = MakePackage("served.lpk", RoadsInfo("served-1"), {{"r.lyr", "r"}});
  // Served under a name with a blank, which the package info gives as %20.
  Serve("packages/Roads 2010.lpk", ReadFile(package));
  const std::string info = Serve("infos/roads.pkinfo",
                                 PackageInfo("<name>Roads 2010</name><id>served-1</id><type>Layer Package</type>"
                                             "<created>5000000</created><size>" + std::to_string(fs::file_size(package)) +
                                             "</size><pkinfolocation>here</pkinfolocation><packagelocation>" +
                                             Portal().HttpUrl() + "/packages/Roads%202010.lpk</packagelocation>"));
  const zyvo::ComPtr<IPackageHelper> helper = NewPackageHelper();
  // Lets the download go on, so what it records is the plain course of a call.
  RecordingCallback host(false);
  const Unpacked first = Unpack(helper.Get(), info, kCorvel, "", "", &host);
  ASSERT_EQ(first.hr, S_OK);
  const std::string folder = Packages() + "/Roads 2010/";
  // Downloads this short tell the host nothing; the helper ends the
  // package's download once more itself.
  EXPECT_TRUE(host.starts.empty());
  EXPECT_EQ(host.finishes, std::vector<bool>{true});
  EXPECT_EQ(first.folder, folder);
  EXPECT_EQ(first.resources, std::vector<std::string>{folder + "r.lyr"});
  EXPECT_EQ(RequestsFor("/packages/Roads 2010.lpk"), 1u);
  // The package is the last thing fetched, so the newest request is its download.
  EXPECT_EQ(Portal().Requests().back().Header("User-Agent"), "Mivora FileHandler Package Download");
  EXPECT_TRUE(Names(DownloadCache()).empty()) << "the download is deleted";
  // Owner access alone, 0700: the call refuses a cache that others could write to, so it must make
  // its own this way.
  EXPECT_EQ(fs::status(DownloadCache()).permissions() & fs::perms::all, fs::perms::owner_all);
  zyvo::Bstr location, id;
  LONG created = 0;
  EXPECT_EQ(helper->GetPackageInfoLocation(location.InOut()), S_OK);
  // The text of the element is handed back as it stands; "here" is no address.
  EXPECT_EQ(location.Utf8(), "here");
  EXPECT_EQ(helper->GetPackageInfoID(id.InOut()), S_OK);
  EXPECT_EQ(id.Utf8(), "served-1");
  EXPECT_EQ(helper->GetPackageInfoCreationTime(&created), S_OK);
  // From the served package info's 5000000; the one inside the archive says 7000000.
  EXPECT_EQ(created, 5000);

  // Again: the package info is read again, the package is not fetched.
  Portal().ClearRequests();
  const Unpacked again = Unpack(info, kCorvel);
  ASSERT_EQ(again.hr, S_OK);
  EXPECT_EQ(again.folder, folder);
  EXPECT_EQ(again.resources, first.resources);
  EXPECT_EQ(RequestsFor("/packages/Roads 2010.lpk"), 0u);
  EXPECT_GE(RequestsFor("/infos/roads.pkinfo"), 1u);

  // With the folder gone it is fetched again, and kept when the user says so.
  fs::remove_all(folder);
  Settings().WriteDword(kKeepDownloadFileValue, 1);
  const Unpacked kept = Unpack(info, kCorvel);
  ASSERT_EQ(kept.hr, S_OK);
  EXPECT_EQ(RequestsFor("/packages/Roads 2010.lpk"), 1u);
  // The kept file has the package info's name and .qpk, whatever the extension at the address was.
  EXPECT_EQ(Names(DownloadCache()), (std::set<std::string>{"Roads 2010.qpk"}));
  EXPECT_EQ(kept.folder, folder) << "named after the downloaded file";
}

// When the package info doesn't say where the package is, its name with .lpk is looked for in the
// place the package info came from.
TEST_F(PackageUnpackTest, APackageInfoWithoutLocationNamesThePackageBesideIt) {
  const fs::path package = MakePackage("x.lpk", RoadsInfo("beside"), {{"r.lyr", "r"}});
  // Beside comes from the name element; the package info's own file is beside.pkinfo in small
  // letters.
  Serve("infos/Beside.lpk", ReadFile(package));
  const std::string info = Serve("infos/beside.pkinfo", PackageInfo("<name>Beside</name><id>beside</id>"));
  const Unpacked u = Unpack(info, kCorvel, Work("into").string());
  ASSERT_EQ(u.hr, S_OK);
  EXPECT_EQ(u.folder, Work("into/Beside/").string());
  EXPECT_EQ(RequestsFor("/infos/Beside.lpk"), 1u);

  // A local package info names a local package beside it.
  fs::create_directories(Work("local"));
  fs::copy_file(package, Work("local/Nearby.lpk"));
  WriteFile(Work("local/nearby.pkinfo"), PackageInfo("<name>Nearby</name><id>nearby</id>"));
  const Unpacked local = Unpack(Work("local/nearby.pkinfo").string(), kCorvel, Work("into").string());
  ASSERT_EQ(local.hr, S_OK);
  EXPECT_EQ(local.folder, Work("into/Nearby/").string());
  // The deletion after unpacking is meant for downloads; this file is the user's own.
  EXPECT_TRUE(fs::exists(Work("local/Nearby.lpk"))) << "a package that was not downloaded stays";

  // A name that would lead out of the download cache stays in it.
  Serve("infos/evil.lpk", ReadFile(package));
  const std::string evil = Serve("infos/evil.pkinfo", PackageInfo("<name>../../escaped</name><id>evil</id><packagelocation>" +
                                                                  Portal().HttpUrl() + "/infos/evil.lpk</packagelocation>"));
  // Keeping the download lets the test see the name it was given.
  Settings().WriteDword(kKeepDownloadFileValue, 1);
  ASSERT_EQ(Unpack(evil, kCorvel, Work("into").string()).hr, S_OK);
  // Both slashes became underscores, so the whole text is one file name.
  EXPECT_EQ(Names(DownloadCache()), (std::set<std::string>{".._.._escaped.qpk"}));
  // Two steps up from tmp/zyvopackagedownloadcache is the profile's own folder, where the
  // unchanged name would have led.
  EXPECT_FALSE(fs::exists(profile.Path("escaped.qpk")));
}

// Goes through the ways a download can end and the HRESULT each gives, then the need for an ID and
// the state of the download cache. Each package info has a name of its own, so no recorded folder
// hides a failure.
TEST_F(PackageUnpackTest, PackageInfosWithoutAnIdAndDownloadsThatFail) {
  const fs::path package = MakePackage("p.lpk", RoadsInfo("p"), {{"r.lyr", "r"}});
  Serve("packages/p.lpk", ReadFile(package));
  Serve("protected/p.lpk", ReadFile(package));
  const std::string into = Work("into").string();
  const auto infoFor = [&](const std::string& name, const std::string& location) {
    return Serve("infos/" + name + ".pkinfo", PackageInfo("<name>" + name + "</name><id>" + name + "</id><packagelocation>" +
                                                          Portal().HttpUrl() + location + "</packagelocation>"));
  };
  struct Case {
    const char* what;
    std::string info;
    HRESULT hr;
  };
  // A package that isn't found, a cancelled sign-in and a broken transfer can be told apart by the
  // caller: E_UNEXPECTED, E_ABORT and E_FAIL.
  const Case cases[] = {
      {"not found", infoFor("missing", "/packages/missing.lpk"), E_UNEXPECTED},
      {"sign-in cancelled: no token", infoFor("guarded", "/protected/p.lpk"), E_ABORT},
      {"cut off", infoFor("cut", "/packages/p.lpk?fault_cut=100"), E_FAIL},
      {"a server error", infoFor("error", "/packages/p.lpk?fault_status=500"), E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Unpack(c.info, kCorvel, into).hr, c.hr);
  }

  // Refused even with the token of each sign-in the user makes.
  {
    // Types the demo user's name and password and confirms; the script is given twice because the
    // refusal leads to another sign-in.
    const std::string signIn = "dialog 207\n  type 220 demo\n  type 221 demo-password\n  enter\nend\n";
    const zyvo::ui::ScriptedSession signingIn(signIn + signIn);
    EXPECT_EQ(Unpack(infoFor("refused", "/packages/p.lpk?fault_status=403"), kCorvel, into).hr, E_ACCESSDENIED);
  }
  // From here on the token can be had without a dialog, so the guarded package that ended in
  // E_ABORT above now unpacks.
  StoreAutomaticSignIn(NewSignOn().Get(), "demo", "demo-password");
  EXPECT_EQ(Unpack(infoFor("accepted", "/protected/p.lpk"), kCorvel, into).hr, S_OK);

  // Cancelled by the caller's callback at the first report.
  RecordingCallback cancelling(true);
  // More than 400000 bytes that don't shrink, at 100000 a second, take about four seconds, so a
  // progress report comes well before the end.
  Serve("packages/big.lpk", ReadFile(MakePackage("big.lpk", RoadsInfo("big"), {{"big.lyr", Varied(400000)}})));
  const std::string slow = infoFor("slow", "/packages/big.lpk?fault_rate=100000");
  EXPECT_EQ(Unpack(slow, kCorvel, into, "", &cancelling).hr, E_ABORT);
  // The host is told of the end once, as a failure, although it was the one to cancel.
  EXPECT_EQ(cancelling.finishes, std::vector<bool>{false});

  // No id in the package info: the caller's, else a failure.
  const std::string noId = Serve("infos/noid.pkinfo", PackageInfo("<name>NoId</name><packagelocation>" +
                                                                  Portal().HttpUrl() + "/packages/p.lpk</packagelocation>"));
  EXPECT_EQ(Unpack(noId, kCorvel, into).hr, E_FAIL);
  // The caller's ID stands in for the missing one.
  const Unpacked withId = Unpack(noId, kCorvel, into, "callers-id");
  ASSERT_EQ(withId.hr, S_OK);
  LONG created = 0;
  std::u16string cached;
  // Recorded under the served package info's name and the caller's ID, not under the "p" inside
  // the archive. The time 0 accepts a record of any age.
  EXPECT_TRUE(LookUpCacheRecord(u"NoId", u"callers-id", created, cached));
  EXPECT_EQ(Unpack(Serve("infos/unreadable.pkinfo", "not xml"), kCorvel, into).hr, E_FAIL);

  // A download cache that others could write to is not used.
  fs::remove_all(DownloadCache());
  fs::create_directories(DownloadCache());
  fs::permissions(DownloadCache(), fs::perms::all);
  EXPECT_EQ(Unpack(infoFor("open", "/packages/p.lpk"), kCorvel, into).hr, E_FAIL);
  fs::remove_all(DownloadCache());
  fs::create_directories(profile.Path("elsewhere"));
  // A link is refused as well, even though the folder it leads to is the user's own.
  fs::create_directory_symlink(profile.Path("elsewhere"), DownloadCache());
  EXPECT_EQ(Unpack(infoFor("linked", "/packages/p.lpk"), kCorvel, into).hr, E_FAIL);
  EXPECT_TRUE(Names(profile.Path("elsewhere")).empty());
}

// Checks that a download which can't be written fails the call and leaves the caller's folder
// empty.
TEST_F(PackageUnpackTest, AReadOnlyDownloadCacheFailsTheDownload) {
  const fs::path package = MakePackage("p.lpk", RoadsInfo("p"), {{"r.lyr", "r"}});
  Serve("packages/p.lpk", ReadFile(package));
  fs::create_directories(DownloadCache());
  // Root writes into folders of any mode: for it, a file system mounted read-only.
  struct ReadOnly {
    explicit ReadOnly(const std::string& folder) : folder_(folder) {
      // The mode keeps the mounted folder private to its owner, so the call is not stopped by the
      // check for open permissions. Without root, taking away the write permission is enough.
      mounted_ = geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "mode=0700") == 0;
      if (!mounted_) fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // Runs at the end of the test, also after a skip. MNT_DETACH takes the mount away even while
    // something still uses it, and the permissions are given back so that the folder can be
    // removed.
    ~ReadOnly() {
      if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
      fs::permissions(folder_, fs::perms::owner_all);
    }
    std::string folder_;
    bool mounted_ = false;
  } readOnly(DownloadCache());
  // As root the changed permissions would not hold the download back, so the test could prove
  // nothing.
  if (geteuid() == 0 && !readOnly.mounted_) GTEST_SKIP() << "root needs a read-only mount, which the system refused";
  const std::string info = Serve("infos/ro.pkinfo", PackageInfo("<name>ro</name><id>ro</id><packagelocation>" +
                                                                Portal().HttpUrl() + "/packages/p.lpk</packagelocation>"));
  EXPECT_EQ(Unpack(info, kCorvel, Work("into").string()).hr, E_FAIL);
  EXPECT_TRUE(Names(Work("into")).empty());
}

// The unpacking stands when its cache record cannot be written: the caller
// gets the folder and its resources.
TEST_F(PackageUnpackTest, ARecordThatCannotBeWrittenDoesNotHideTheUnpackedFolder) {
  const fs::path package = MakePackage("roads.lpk", RoadsInfo(), {{"a.lyr", "a"}});
  ASSERT_TRUE(MakeCacheFolder());
  // A folder with something in it stands where the record's file belongs, so it can't be written
  // or replaced, even by root. The ID roads-1 becomes roads_1 in the file name.
  fs::create_directories(zyvo::Utf16ToUtf8(CacheFolder()) + "Roads_roads_1.cacheinfo/in the way");
  const Unpacked u = Unpack(package, kCorvel, Work("into").string());
  ASSERT_EQ(u.hr, S_OK);
  EXPECT_EQ(u.folder, Work("into/roads/").string());
  EXPECT_EQ(u.resources, std::vector<std::string>{u.folder + "a.lyr"});
}

// Unlike UnpackPackage, this call signs in by itself, unpacks straight into the given folder and
// leaves zyvoinfo there.
TEST_F(PackageUnpackTest, DownloadAndUnpackSignsInFetchesAndReplacesTheFolder) {
  const fs::path package =
      MakePackage("p.lpk", PackageInfo("<name>Guarded</name><id>g-1</id><type>Map Package</type>"), {{"m.mxd", "m"}});
  const std::string url = Serve("protected/p.lpk", ReadFile(package));
  const std::string text = Serve("protected/text.lpk", "not a package");
  // Shows whether the folder was emptied before the package's files went in.
  WriteFile(Work("target/old.txt"), "old");
  const auto fetch = [&](const std::string& from, const std::string& password, std::vector<std::string>* answers) {
    return DownloadAndUnpack(from, Work("target"), password, answers);
  };
  std::vector<std::string> answers;
  // No sign-in was stored, so the name and password passed to the call are what opens protected/.
  ASSERT_EQ(fetch(url, "demo-password", &answers), S_OK);
  EXPECT_EQ(answers, (std::vector<std::string>{"Guarded", "g-1", "Map Package"}));
  EXPECT_EQ(Names(Work("target")), (std::set<std::string>{"m.mxd", "zyvoinfo"})) << "the old files went";
  EXPECT_TRUE(TemporaryFiles().empty());
  zyvo::Bstr token, referer;
  LONG expiration = 0;
  // The sign-in made for the download must not be left for later callers.
  EXPECT_TRUE(FAILED(NewSignOn()->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration)))
      << "signed out again";

  EXPECT_TRUE(FAILED(fetch(url, "wrong", nullptr)));
  // The download works here and the unpacking fails; in the next line the download itself fails.
  // Both give E_FAIL.
  EXPECT_EQ(fetch(text, "demo-password", nullptr), E_FAIL);
  EXPECT_EQ(fetch(Portal().HttpUrl() + "/protected/none.lpk", "demo-password", nullptr), E_FAIL);
  zyvo::ComPtr<IPackageHelperAdmin> admin;
  ASSERT_EQ(NewPackageHelper().As(&admin), S_OK);
  zyvo::Bstr name, id;
  // The user, the password and the place for the type are null in this call.
  EXPECT_EQ(admin->DownloadAndUnpack(zyvo::Bstr(url).Get(), zyvo::Bstr(Work("target").string()).Get(), nullptr,
                                     nullptr, name.Out(), id.Out(), nullptr),
            E_POINTER);
}

// A package download whose reply breaks on the wire fails the call: nothing
// of it stays in the download cache, the caller's folder is left as it was,
// and the next call with the same package works.
TEST_F(PackageUnpackTest, BrokenPackageDownloadsLeaveNothingAndTheNextCallWorks) {
  const fs::path package = MakePackage("b.lpk", PackageInfo("<name>B</name><id>b-1</id>"), {{"b.lyr", Varied(20000)}});
  const std::string url = Serve("packages/b.lpk", ReadFile(package));
  const std::string into = Work("into").string();
  WriteFile(Work("target/old.txt"), "old");
  // The breaks are made for the package's size, so they fall inside the reply.
  for (const zyvo::testing::BrokenReply& broken : zyvo::testing::BrokenReplies(fs::file_size(package))) {
    SCOPED_TRACE(broken.name);
    // The break is asked for in the address's query, and the package info is served again each
    // round to name it.
    EXPECT_EQ(Unpack(ServeInfoFor("b", url + "?" + broken.Query()), kCorvel, into).hr, E_FAIL);
    EXPECT_TRUE(Names(DownloadCache()).empty()) << "a half-written package is no download";
    EXPECT_TRUE(Names(into).empty());
    EXPECT_EQ(DownloadAndUnpack(url + "?" + broken.Query(), Work("target")), E_FAIL);
    // The old file is still there, so the folder is not emptied before the whole package has
    // arrived.
    EXPECT_EQ(Names(Work("target")), std::set<std::string>{"old.txt"});
    // The download cache stays as an empty folder; the names of the other temporary files are
    // gone.
    EXPECT_EQ(TemporaryFiles(), std::set<std::string>{"zyvopackagedownloadcache"});
  }
  const Unpacked unpacked = Unpack(ServeInfoFor("b", url), kCorvel, into);
  ASSERT_EQ(unpacked.hr, S_OK);
  EXPECT_EQ(unpacked.resources, std::vector<std::string>{into + "/b/b.lyr"});
  EXPECT_TRUE(Names(DownloadCache()).empty()) << "the downloaded package goes";
  EXPECT_EQ(DownloadAndUnpack(url, Work("target")), S_OK);
  // Compared with the same bytes made anew, so a piece left from a broken reply would show.
  EXPECT_EQ(ReadFile(Work("target/b.lyr")), Varied(20000));
}

// A folder on a full file system, for each writer of the package calls: the
// extraction into the caller's folder, the package download into the
// download cache, and DownloadAndUnpack's extraction. The call fails, no
// member is left half-written, no file lands anywhere else and no cache
// record is made; once there is room, the same call works.
TEST_F(PackageUnpackTest, AFullFileSystemFailsTheCallAndTheSameCallWorksWithRoom) {
  struct Case {
    const char* name;
    fs::path full;  // the folder the small file system is mounted on
    // The arguments are the package's path, its address and its ID; a case uses those its call
    // needs.
    std::function<HRESULT(const fs::path& package, const std::string& url, const std::string& id)> call;
  };
  const Case cases[] = {
      {"extraction", Work("into"),
       [&](const fs::path& package, const std::string&, const std::string&) {
         return Unpack(package.string(), kCorvel, Work("into").string()).hr;
       }},
      {"package download", DownloadCache(),
       [&](const fs::path&, const std::string& url, const std::string& id) {
         return Unpack(ServeInfoFor(id, url), kCorvel, Work("downloaded into").string()).hr;
       }},
      {"download and unpack", Work("target"),
       [&](const fs::path&, const std::string& url, const std::string&) {
         return DownloadAndUnpack(url, Work("target"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A package of its own for each writer, so that no cache record of another one is found.
    const std::string id = std::string(c.name).substr(0, std::string(c.name).find(' '));
    // The 300000 bytes don't shrink, so both the unpacked file and the package itself are larger
    // than the 65536 bytes there are; small.lyr alone would fit.
    const fs::path package = MakePackage(id + ".lpk", PackageInfo("<name>" + id + "</name><id>" + id + "</id>"),
                                         {{"small.lyr", "small"}, {"big.lyr", Varied(300000)}});
    const std::string url = Serve("packages/" + id + ".lpk", ReadFile(package));
    // The package is built and served before the mount, so the lack of room can't spoil it.
    zyvo::testing::SmallFileSystem small(c.full, "64k");
    if (!small.ok()) GTEST_SKIP() << small.SkipReason();
    // Taken after the mount, because the download cache lies in the temporary folder and may first
    // appear with it.
    const std::set<std::string> temporaryBefore = TemporaryFiles();

    EXPECT_EQ(c.call(package, url, id), E_FAIL);
    // Looks for big.lyr alone: a small.lyr that was finished before the room ran out is whole and
    // may stay.
    for (const auto& entry : fs::recursive_directory_iterator(c.full)) {
      if (entry.is_regular_file() && entry.path().filename() == "big.lyr") {
        ADD_FAILURE() << "half-written " << entry.path();
      }
    }
    // The download cache has the stricter rule: an unfinished package may not stay in it under any
    // name.
    if (c.full == DownloadCache()) {
      EXPECT_TRUE(Names(c.full).empty());
    }
    EXPECT_EQ(TemporaryFiles(), temporaryBefore);
    EXPECT_TRUE(Names(Packages()).empty()) << "nothing went to the target's default folder";
    LONG created = 0;
    std::u16string cached;
    // A record would send the next call to a folder that was never completed.
    EXPECT_FALSE(LookUpCacheRecord(zyvo::Utf8ToUtf16(id), zyvo::Utf8ToUtf16(id), created, cached));

    // Takes the small file system away; the folder below it has the room of the profile's disk.
    small.Unmount();
    EXPECT_EQ(c.call(package, url, id), S_OK);
  }
}

}  // namespace
}  // namespace mivora::packages::testing
