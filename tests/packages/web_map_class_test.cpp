// WebMapHelper against web maps served by the emulator: the package info's
// type, the two downloads beside each other, the caller's callback or the
// helper's own dialog, and the failures.
#include "package_class_fixture.h"
#include "ui/ui_record.h"

namespace mivora::packages::testing {
namespace {

// Counts the reports of the downloads; lives on the test's stack.
class CountingCallback final : public IDownloadCallback {
 public:
  // Both accepted identifiers get the same pointer and no reference is counted, because AddRef and
  // Release below keep no count.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDownloadCallback)) return E_NOINTERFACE;
    *ppv = static_cast<IDownloadCallback*>(this);
    return S_OK;
  }
  // Fixed values instead of a counter: the test's scope ends the object's life, so no Release
  // deletes it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // Copies the address into a string of its own, so the list stays readable after the caller frees
  // its BSTR. The order of the entries is the order of the downloads.
  HRESULT Start(BSTR bsURL, BSTR, LONG) override {
    urls.push_back(zyvo::Bstr(zyvo::BstrView(bsURL)).Utf8());
    return S_OK;
  }
  // VARIANT_TRUE is -1, so the flag is tested for non-zero; adding it directly would count
  // downwards.
  HRESULT Finish(VARIANT_BOOL bSuccess) override {
    finished += bSuccess ? 1 : 0;
    return S_OK;
  }
  // The continue flag is set on each report so that the download runs to its end.
  HRESULT Update(LONG, LONG, LONG, VARIANT_BOOL* bContinue) override {
    *bContinue = VARIANT_TRUE;
    return S_OK;
  }
  std::vector<std::string> urls;
  int finished = 0;
};

// Serves the parts of a web map item and wraps the helper's calls so that a test gets the status
// and the outputs together.
class WebMapTest : public PackageClassFixture {
 protected:
  // A web map item: its data, its description and a package info naming it.
  std::string ServeWebMap(const std::string& folder, const std::string& type = "Web Map") {
    // Each call overwrites the member, so it holds the data address of the item served last. The
    // package info below carries the same address as its location.
    data = Serve(folder + "/items/abc/data", "{\"operationalLayers\":[]}");
    Serve(folder + "/items/abc/info/iteminfo.xml", "<esriItemInfo/>");
    return Serve(folder + "/map.pkinfo",
                 PackageInfo("<name>City</name><id>abc</id><type>" + type + "</type><packagelocation>" + data +
                             "</packagelocation>"));
  }
  // Uses EXPECT instead of ASSERT because the fatal form can only be used in functions returning
  // void.
  static zyvo::ComPtr<IWebMapHelper> NewWebMapHelper(const std::string& url) {
    zyvo::ComPtr<IWebMapHelper> helper;
    EXPECT_EQ(zyvo::CreateInstance(CLSID_WebMapHelper, &helper), S_OK);
    EXPECT_EQ(helper->SetURL(zyvo::Bstr(url).Get()), S_OK);
    return helper;
  }
  // Both start values differ from the results the tests expect: a call that wrote nothing would
  // leave 7, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0).
  struct Answer {
    HRESULT hr = E_UNEXPECTED;
    VARIANT_BOOL isWebMap = 7;
  };
  static Answer IsWebMap(const std::string& url) {
    Answer a;
    a.hr = NewWebMapHelper(url)->IsWebMap(&a.isWebMap);
    return a;
  }
  // The strings start as "old" so that a test can tell an output left alone from one that was
  // replaced.
  struct Files {
    HRESULT hr = E_UNEXPECTED;
    zyvo::Bstr map{std::u16string_view(u"old")}, description{std::u16string_view(u"old")};
  };
  // InOut hands over the existing strings, whereas Out would free them first and the "old" marker
  // would be lost.
  static Files GetWebMap(IWebMapHelper* helper, IDownloadCallback* callback) {
    Files f;
    f.hr = helper->GetWebMap(callback, f.map.InOut(), f.description.InOut());
    return f;
  }

  std::string data;
};

// The type is compared without regard to case. Another type, or a local layer package, is an
// ordinary "no" with S_OK; only unreadable or absent input makes the call itself fail.
TEST_F(WebMapTest, APackageInfoOfTypeWebMapInAnyCase) {
  // This package info has no type element in its text and is reached through a package file on
  // disk, not through the server.
  WriteFile(Work("layer/zyvoinfo/item.pkinfo"), PackageInfo("<name>Layer</name><id>l1</id>"));
  InfoZip(Work("layer"), Work("layer.lpk"));
  const std::pair<std::string, VARIANT_BOOL> cases[] = {
      {ServeWebMap("upper"), VARIANT_TRUE},
      {ServeWebMap("lower", "web map"), VARIANT_TRUE},
      {ServeWebMap("map", "Map Package"), VARIANT_FALSE},
      {Work("layer.lpk").string(), VARIANT_FALSE},
  };
  for (const auto& [url, isWebMap] : cases) {
    const Answer a = IsWebMap(url);
    EXPECT_EQ(a.hr, S_OK) << url;
    EXPECT_EQ(a.isWebMap, isWebMap) << url;
  }
  // Text that is not XML is an error, not a VARIANT_FALSE.
  EXPECT_EQ(IsWebMap(Serve("broken.pkinfo", "no xml")).hr, E_FAIL);
  // SetURL accepts the empty address, and the question then ends as it does for a helper whose
  // address was not set.
  EXPECT_EQ(IsWebMap("").hr, E_PENDING);
  zyvo::ComPtr<IWebMapHelper> unset;
  ASSERT_EQ(zyvo::CreateInstance(CLSID_WebMapHelper, &unset), S_OK);
  VARIANT_BOOL answer = VARIANT_FALSE;
  EXPECT_EQ(unset->IsWebMap(&answer), E_PENDING);
  EXPECT_EQ(GetWebMap(unset.Get(), nullptr).hr, E_PENDING);
  // Null outputs are reported ahead of the absent address: the helper is still unset here, yet the
  // result is E_POINTER and not E_PENDING.
  EXPECT_EQ(unset->GetWebMap(nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(WebMapTest, EachCallDownloadsANewPairOfFilesBesideEachOther) {
  const zyvo::ComPtr<IWebMapHelper> helper = NewWebMapHelper(ServeWebMap("site"));
  // The first pair slowly, so that each download reports (after 1.5 s).
  zyvo::portal::ResponseFaults slow;
  // The web map has 24 bytes and the description 15, so they take about 3 s and 1.9 s, both beyond
  // 1.5 s. At 10 bytes per second the description would sit right on the limit.
  slow.bytesPerSecond = 8;
  Portal().SetFaults("/site/items/", slow);
  CountingCallback callback;
  const Files first = GetWebMap(helper.Get(), &callback);
  // The second pair comes at full speed, which keeps the test short.
  Portal().ClearFaults();
  const Files second = GetWebMap(helper.Get(), nullptr);
  for (const Files* f : {&first, &second}) {
    ASSERT_EQ(f->hr, S_OK);
    const fs::path map = f->map.Utf8(), description = f->description.Utf8();
    EXPECT_EQ(map.parent_path(), fs::path(profile.Path("tmp")));
    EXPECT_EQ(map.extension(), ".WebMap");
    // The two files share folder and stem and differ in the extension alone, so the name of one
    // leads to the other.
    EXPECT_EQ(description, fs::path(map).replace_extension(".xml"));
    EXPECT_EQ(ReadFile(map), "{\"operationalLayers\":[]}");
    EXPECT_EQ(ReadFile(description), "<esriItemInfo/>");
  }
  EXPECT_NE(first.map.Utf8(), second.map.Utf8());
  const std::string description = Portal().HttpUrl() + "/site/items/abc/info/iteminfo.xml";
  // The web map comes first, then its description. There are two entries, not four, since the
  // second call was given no callback.
  EXPECT_EQ(callback.urls, (std::vector<std::string>{data, description}));
  EXPECT_EQ(callback.finished, 2);
  EXPECT_EQ(Portal().Requests().back().Header("User-Agent"), "Mivora FileHandler Web Map Download");
  // The second call had no callback either, so the empty record also shows that quick downloads
  // open no dialog.
  EXPECT_TRUE(user.record().dialogs.empty()) << "the caller's callback had the reports";
}

TEST_F(WebMapTest, WithoutCallbackItsOwnDialogSaysDownloadingWebMap) {
  const zyvo::ComPtr<IWebMapHelper> helper = NewWebMapHelper(ServeWebMap("slow"));
  zyvo::portal::ResponseFaults slow;
  // 24 bytes at 10 per second take about 2.4 s, long enough for a report. The description is not
  // slowed.
  slow.bytesPerSecond = 10;
  Portal().SetFaults("/slow/items/abc/data", slow);
  ASSERT_EQ(GetWebMap(helper.Get(), nullptr).hr, S_OK);
  const zyvo::ui::UiRecord record = user.record();
  // Stops the test here if there is no dialog, since front() on an empty list is undefined.
  ASSERT_FALSE(record.dialogs.empty());
  const zyvo::ui::ControlRecord* headline = record.dialogs.front().control(243);
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->text, u"Downloading Web Map");
}

TEST_F(WebMapTest, FailuresAndPackageInfosWithoutAWebAddress) {
  // The description is missing: the web map file stays.
  const std::string url = ServeWebMap("nodescription");
  // Removed after serving, so the package info still names the item and only the second download
  // fails.
  fs::remove(Portal().SiteFolder() / "nodescription/items/abc/info/iteminfo.xml");
  EXPECT_EQ(GetWebMap(NewWebMapHelper(url).Get(), nullptr).hr, E_FAIL);
  // Counted before the later downloads of this test, so the one file found comes from the call
  // that failed.
  std::size_t webMaps = 0;
  for (const std::string& name : TemporaryFiles()) webMaps += name.ends_with(".WebMap") ? 1 : 0;
  EXPECT_EQ(webMaps, 1u);

  const std::string nodata = ServeWebMap("nodata");
  fs::remove(Portal().SiteFolder() / "nodata/items/abc/data");
  EXPECT_EQ(GetWebMap(NewWebMapHelper(nodata).Get(), nullptr).hr, E_FAIL);

  // No location, a short word and a local path: none is a web address, so the call succeeds
  // without downloading and leaves both strings as they were.
  for (const std::string& location : {std::string(), std::string("<packagelocation>ab</packagelocation>"),
                                      std::string("<packagelocation>/local/data</packagelocation>")}) {
    // The temporary helper lives until the end of the full expression, so its raw pointer stays
    // valid during the call.
    const Files f = GetWebMap(
        NewWebMapHelper(Serve("plain.pkinfo", PackageInfo("<name>n</name><id>i</id>" + location))).Get(), nullptr);
    EXPECT_EQ(f.hr, S_OK) << location;
    EXPECT_EQ(f.map.View(), u"old") << location;
    EXPECT_EQ(f.description.View(), u"old") << location;
  }
}

TEST_F(WebMapTest, AWebMapBehindTheTokenCheck) {
  const std::string url = ServeWebMap("protected/web");
  // The sign-in is stored before the first request, since neither helper call takes credentials.
  StoreAutomaticSignIn(NewSignOn().Get(), "demo", "demo-password");
  EXPECT_EQ(IsWebMap(url).isWebMap, VARIANT_TRUE);
  const Files f = GetWebMap(NewWebMapHelper(url).Get(), nullptr);
  ASSERT_EQ(f.hr, S_OK);
  EXPECT_EQ(ReadFile(f.description.Utf8()), "<esriItemInfo/>");
}

}  // namespace
}  // namespace mivora::packages::testing
