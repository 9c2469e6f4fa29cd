// The MivoraUpdater class as hosts reach it (the registered library)
// against the emulator's update site, with installed products, installed
// updates and exclusions in the throw-away profile.
#include "update_site_fixture.h"

namespace mivora::updates::testing {
namespace {

using zyvo::portal::UpdatePacketFile;

// Reaches the updater through class creation, as a host would, and turns what it returns into
// plain values that a test can compare. A test registers products and publishes packets first,
// then calls ProductUpdates, AllUpdates or Check, which each work on a new updater object. The two
// listing helpers hand the raw dictionary to Read, which takes it over and collects the packet
// titles in a Listed. Site files, injected faults and the request log belong to the shared
// emulator, so a fault set halfway through a test stays until it is cleared.
class Updater : public UpdateSiteFixture {
 protected:
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  static zyvo::ComPtr<IMivoraUpdater> NewUpdater() {
    zyvo::ComPtr<IMivoraUpdater> updater;
    EXPECT_EQ(zyvo::CreateInstance(CLSID_MivoraUpdater, &updater), S_OK);
    return updater;
  }

  // A null dictionary and an empty one are different answers, and both come with S_OK, so the flag
  // is kept apart from the titles. The initial E_UNEXPECTED keeps an unfilled result from passing
  // for a success.
  struct Listed {
    HRESULT hr = E_UNEXPECTED;
    bool dictionary = false;
    std::vector<std::string> titles;  // in the dictionary's order
    zyvo::ComPtr<IObjectDictionary> updates;
  };
  // A null item or one without the packet interface gives a marker text, so it shows up as a wrong
  // title in the comparison.
  static std::string TitleOf(IUnknown* item) {
    zyvo::ComPtr<IMivoraUpdatePacket> packet;
    if (!item || FAILED(zyvo::ComPtr<IUnknown>(item).As(&packet))) return "(no packet)";
    zyvo::Bstr title;
    packet->get_Title(title.Out());
    return title.Utf8();
  }
  // Takes over the caller's reference, so the caller must not release the pointer afterwards. With
  // a null dictionary the count stays 0 and the titles stay empty.
  static Listed Read(HRESULT hr, IObjectDictionary* updates) {
    Listed listed;
    listed.hr = hr;
    listed.updates.Attach(updates);
    listed.dictionary = updates != nullptr;
    LONG count = 0;
    if (updates) updates->get_Count(&count);
    // Positions start at 1. The LONG in the variant asks for an item by position, while TitleAt
    // passes a string and so asks by key.
    for (LONG i = 1; i <= count; ++i) {
      zyvo::ComPtr<IUnknown> item;
      updates->get_Item(*zyvo::Variant(i).Get(), item.ReleaseAndGetAddressOf());
      listed.titles.push_back(TitleOf(item.Get()));
    }
    return listed;
  }
  static Listed ProductUpdates(LONG code, const std::string& version = "", zyvoUpdateType type = zyvoUpdateTypeAny) {
    // A method that left the pointer alone on some path would make Read call through this address,
    // so a null result can only come from the method's own write.
    IObjectDictionary* updates = reinterpret_cast<IObjectDictionary*>(0x1);  // cleared first
    const HRESULT hr = NewUpdater()->GetProductUpdates(code, zyvo::Bstr(version).Get(), type, &updates);
    return Read(hr, updates);
  }
  static Listed AllUpdates() {
    IObjectDictionary* updates = reinterpret_cast<IObjectDictionary*>(0x1);
    const HRESULT hr = NewUpdater()->GetUpdates(&updates);
    return Read(hr, updates);
  }
  static std::string TitleAt(IObjectDictionary* updates, const std::string& key) {
    zyvo::ComPtr<IUnknown> item;
    updates->get_Item(*zyvo::Variant(zyvo::Bstr(key)).Get(), item.ReleaseAndGetAddressOf());
    return TitleOf(item.Get());
  }
  static bool Check(LONG code, const std::string& version = "", zyvoUpdateType type = zyvoUpdateTypeAny) {
    // Starts at the opposite of a negative answer, so false must have been written by the method.
    VARIANT_BOOL available = VARIANT_TRUE;
    EXPECT_EQ(NewUpdater()->CheckForProductUpdates(code, zyvo::Bstr(version).Get(), type, &available), S_OK);
    return available == VARIANT_TRUE;
  }
};

TEST_F(Updater, NullOutPointersTheDialogsAndInstallRequired) {
  const zyvo::ComPtr<IMivoraUpdater> updater = NewUpdater();
  EXPECT_EQ(updater->CheckForUpdates(nullptr), E_POINTER);
  EXPECT_EQ(updater->GetUpdates(nullptr), E_POINTER);
  EXPECT_EQ(updater->CheckForProductUpdates(1, nullptr, zyvoUpdateTypeAny, nullptr), E_POINTER);
  EXPECT_EQ(updater->GetProductUpdates(1, nullptr, zyvoUpdateTypeAny, nullptr), E_POINTER);
  EXPECT_EQ(updater->IsInstallRequired(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(updater->IsConnected(nullptr), E_POINTER);
  EXPECT_EQ(updater->ShowUpdates(), S_FALSE);  // no user to ask: the dialog is cancelled
  EXPECT_EQ(updater->ShowProperties(), S_FALSE);
  for (const char* id : {"", "corvel-10.0-sp1", "anything"}) {
    // Preset to the opposite of the expected answer, as connected is below, so that a call which
    // writes nothing fails the test.
    VARIANT_BOOL required = VARIANT_TRUE;
    EXPECT_EQ(updater->IsInstallRequired(zyvo::Bstr(id).Get(), &required), S_OK);
    EXPECT_EQ(required, VARIANT_FALSE);
  }
  VARIANT_BOOL connected = VARIANT_FALSE;
  EXPECT_EQ(updater->IsConnected(&connected), S_OK);
  EXPECT_EQ(connected, VARIANT_TRUE);
}

TEST_F(Updater, ProductUpdatesAreTheApplicablePacketsUnderProductAndName) {
  Install(1, u"10.0");
  InstallUpdate(1, u"10.0", u"10.0_1_0");
  // The installed 10.0_1_0 puts the product at service pack 1. 10.0_1_3 patches that level,
  // 10.0_2_0 is the next pack and 10.1_0_0 a newer version, so these three apply. 10.0_0_7 patches
  // a lower level, 10.0_2_1 needs pack 2 first, and 9.3_0_0 is older.
  Publish("Corvel/10.0/", {Packet("10.0_1_0"), Packet("10.0_1_3"), Packet("10.0_0_7"), Packet("10.0_2_0"),
                           Packet("10.1_0_0"), Packet("9.3_0_0"), Packet("10.0_2_1")});
  const Listed listed = ProductUpdates(1);
  EXPECT_EQ(listed.hr, S_OK);
  ASSERT_TRUE(listed.dictionary);
  EXPECT_EQ(listed.titles, (std::vector<std::string>{"Update 10.0_1_3", "Update 10.0_2_0", "Update 10.1_0_0"}));
  EXPECT_EQ(TitleAt(listed.updates.Get(), "Corvel10.0_1_3"), "Update 10.0_1_3");
  EXPECT_EQ(TitleAt(listed.updates.Get(), "Corvel10.1_0_0"), "Update 10.1_0_0");

  // The filters: only releases, only this version's service packs and patches.
  EXPECT_EQ(ProductUpdates(1, "", zyvoUpdateTypeProduct).titles,
            (std::vector<std::string>{"Update 10.0_1_3", "Update 10.0_2_0", "Update 10.1_0_0"}));
  // The service pack filter keeps the patch 10.0_1_3 and drops just 10.1_0_0, which belongs to
  // another version. The product filter before it drops none of the three.
  EXPECT_EQ(ProductUpdates(1, "", zyvoUpdateTypeServicePack).titles,
            (std::vector<std::string>{"Update 10.0_1_3", "Update 10.0_2_0"}));
  EXPECT_EQ(ProductUpdates(1, "10.0").titles.size(), 3u);
  // The version argument selects among installed versions. 10.1 is on offer but not installed, so
  // the answer is an empty dictionary, not a null one.
  const Listed otherVersion = ProductUpdates(1, "10.1");
  EXPECT_EQ(otherVersion.hr, S_OK);
  EXPECT_TRUE(otherVersion.dictionary);
  EXPECT_EQ(otherVersion.titles, std::vector<std::string>{});
  EXPECT_EQ(ProductUpdates(4).titles, std::vector<std::string>{});  // Voyel is not installed
  EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

TEST_F(Updater, ChecksStopAtTheFirstApplicableUpdateAndReadNoPacket) {
  Install(1, u"10.0");
  Publish("Corvel/10.0/", {Packet("9.3_0_0"), Packet("10.0_1_0"), Packet("10.0_2_0")});
  EXPECT_TRUE(Check(1));
  // Compared after a single check, so the log holds that check's requests alone: the packet names
  // in the manifest are enough to decide.
  EXPECT_EQ(SiteRequests(), std::vector<std::string>{"/update/Corvel/10.0/update.manifest"});
  EXPECT_TRUE(Check(1, "10.0"));
  EXPECT_FALSE(Check(1, "10.1"));  // only 10.0 is installed
  EXPECT_FALSE(Check(3));
  InstallUpdate(1, u"10.0", u"10.0_2_0");
  EXPECT_FALSE(Check(1));  // 10.0_1_0 is below the installed level, 10.0_2_0 installed
}

TEST_F(Updater, ExcludedVersionsAreSkippedOnlyForANumberValue) {
  Install(1, u"10.0");
  Publish("Corvel/10.0/", {Packet("10.0_1_0")});
  Exclude(u"Corvel10.0", REG_SZ);
  EXPECT_EQ(ProductUpdates(1).titles, std::vector<std::string>{"Update 10.0_1_0"});
  // Writes the same value name again, now as a number. The type decides, not the data, which is 7
  // in both writes.
  Exclude(u"Corvel10.0", REG_DWORD);
  const Listed excluded = ProductUpdates(1);
  EXPECT_EQ(excluded.hr, S_OK);
  // An excluded version is passed over and the dictionary still comes back, unlike after a
  // manifest that cannot be used.
  EXPECT_TRUE(excluded.dictionary);
  EXPECT_EQ(excluded.titles, std::vector<std::string>{});
  EXPECT_FALSE(Check(1));
}

TEST_F(Updater, AMissingManifestEndsTheScanWithoutADictionary) {
  Install(1, u"9.3");
  Install(1, u"10.0");
  Publish("Corvel/10.0/", {Packet("10.0_1_0")});
  const Listed listed = ProductUpdates(1);
  EXPECT_EQ(listed.hr, S_OK);
  EXPECT_FALSE(listed.dictionary);
  // 9.3 is scanned first and has no manifest, so 10.0 is never asked for although it has an
  // applicable update.
  EXPECT_EQ(SiteRequests(), std::vector<std::string>{"/update/Corvel/9.3/update.manifest"});
  EXPECT_FALSE(Check(1));

  // An empty manifest ends it as well, so do a broken and a cut one.
  Publish("Corvel/9.3/", {});
  EXPECT_FALSE(ProductUpdates(1).dictionary);
  Serve("Corvel/9.3/", "update.manifest", "<m><Update/></m>");
  EXPECT_FALSE(ProductUpdates(1).dictionary);
  // The manifest is valid again before the cut is set, which leaves the cut as the one reason for
  // the failure.
  Publish("Corvel/9.3/", {Packet("9.3_1_0")});
  zyvo::portal::ResponseFaults cut;
  cut.cutAfter = 20;
  Portal().SetFaults("/update/Corvel/9.3/update.manifest", cut);
  EXPECT_FALSE(ProductUpdates(1).dictionary);
  Portal().ClearFaults();
  // Keys sort as text, so Corvel10.0_1_0 comes before Corvel9.3_1_0 although 9.3 is scanned first.
  EXPECT_EQ(ProductUpdates(1).titles, (std::vector<std::string>{"Update 10.0_1_0", "Update 9.3_1_0"}));
}

TEST_F(Updater, PacketsThatCannotBeReadAreLeftOut) {
  Install(1, u"10.0");
  Publish("Corvel/10.0/", {Packet("10.0_1_0"), Packet("10.0_2_0"), Packet("10.0_3_0")});
  // Replaces the published packet with one that has no element for the information address, which
  // is enough to leave it out.
  Serve("Corvel/10.0/", "10.0_3_0.xml",
        "<p><Product>P</Product><Type>0</Type><ID>i</ID><Title>t</Title><Description>d</Description>"
        "<DownloadSize>5</DownloadSize><DownloadLocation>s.bin</DownloadLocation></p>");
  zyvo::portal::ResponseFaults notFound;
  notFound.status = 404;
  Portal().SetFaults("/update/Corvel/10.0/10.0_1_0.xml", notFound);
  const Listed listed = ProductUpdates(1);
  EXPECT_EQ(listed.hr, S_OK);
  // A failed packet costs only itself: 10.0_2_0 is still read after the 404 for 10.0_1_0.
  EXPECT_EQ(listed.titles, std::vector<std::string>{"Update 10.0_2_0"});
  EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

TEST_F(Updater, ASlowSiteIsWaitedForAndStillAnswers) {
  Install(1, u"10.0");
  Publish("Corvel/10.0/", {Packet("10.0_1_0")});
  zyvo::portal::ResponseFaults slow;
  // At this rate a file of 400 bytes takes about 1.2 seconds, the delay of the first byte
  // included.
  slow.bytesPerSecond = 400;
  slow.firstByteDelay = std::chrono::milliseconds(200);
  Portal().SetFaults("/update/Corvel/", slow);
  EXPECT_EQ(ProductUpdates(1).titles, std::vector<std::string>{"Update 10.0_1_0"});
}

TEST_F(Updater, AllUpdatesAreFiledAsKeysInProductOrder) {
  Install(1, u"10.0");
  Install(3, u"10.0");
  Install(4, u"10.0");
  Publish("Corvel/10.0/", {Packet("10.0_1_0", "Corvel SP1"), Packet("10.0_0_2", "Corvel patch 2")});
  Publish("Lectum/10.0/", {Packet("10.0_0_1", "Lectum patch 1")});
  // The manifest has an entry, so it counts as usable; 9.0 is merely older than the installed
  // 10.0.
  Publish("Voyel/10.0/", {Packet("9.0_0_0")});  // nothing applicable
  const Listed all = AllUpdates();
  EXPECT_EQ(all.hr, S_OK);
  ASSERT_TRUE(all.dictionary);
  // Corvel's packets in their key order (Corvel10.0_0_2 before Corvel10.0_1_0), then Lectum's.
  EXPECT_EQ(all.titles, (std::vector<std::string>{"Corvel patch 2", "Corvel SP1", "Lectum patch 1"}));
  // The numbers run on across products: Corvel takes key1 and key2, Lectum key3.
  EXPECT_EQ(TitleAt(all.updates.Get(), "key1"), "Corvel patch 2");
  EXPECT_EQ(TitleAt(all.updates.Get(), "key3"), "Lectum patch 1");

  VARIANT_BOOL available = VARIANT_FALSE;
  EXPECT_EQ(NewUpdater()->CheckForUpdates(&available), S_OK);
  EXPECT_EQ(available, VARIANT_TRUE);
}

TEST_F(Updater, TenUpdatesOrMoreEnumerateKey1Key10Key11Key2) {
  Install(1, u"10.0");
  std::vector<UpdatePacketFile> packets;
  // Eleven patches whose one-letter names sort in the order they are numbered, a as key1 up to k
  // as key11.
  for (char patch = 'a'; patch <= 'k'; ++patch)
    packets.push_back(Packet(std::string("10.0_0_") + patch, std::string("patch ") + patch));
  Publish("Corvel/10.0/", packets);
  const Listed all = AllUpdates();
  ASSERT_EQ(all.titles.size(), 11u);
  EXPECT_EQ(all.titles[0], "patch a");   // key1
  EXPECT_EQ(all.titles[1], "patch j");   // key10
  EXPECT_EQ(all.titles[2], "patch k");   // key11
  EXPECT_EQ(all.titles[3], "patch b");   // key2
  EXPECT_EQ(all.titles[10], "patch i");  // key9
  EXPECT_EQ(TitleAt(all.updates.Get(), "key10"), "patch j");
}

TEST_F(Updater, NothingInstalledIsNoUpdates) {
  Publish("Corvel/10.0/", {Packet("10.0_1_0")});
  const Listed all = AllUpdates();
  EXPECT_EQ(all.hr, S_OK);
  EXPECT_TRUE(all.dictionary);
  EXPECT_EQ(all.titles, std::vector<std::string>{});
  VARIANT_BOOL available = VARIANT_TRUE;
  EXPECT_EQ(NewUpdater()->CheckForUpdates(&available), S_OK);
  EXPECT_EQ(available, VARIANT_FALSE);
  // Without an installed product not even a manifest is requested.
  EXPECT_EQ(SiteRequests(), std::vector<std::string>{});
}

}  // namespace
}  // namespace mivora::updates::testing
