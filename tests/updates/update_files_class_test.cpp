// Manifests and packet files read from the emulator's update site over real
// sockets, and from local paths.
#include <fstream>

#include "broken_replies.h"
#include "update_site_fixture.h"
#include "updates/packet_file.h"
#include "updates/update_manifest.h"

namespace mivora::updates::testing {
namespace {

using zyvo::Utf16ToUtf8;
using zyvo::Utf8ToUtf16;

// Publishes manifests and packet files on the fixture's update site, reads them back through
// ReadUpdateManifest and ReadUpdatePacket, and compares the results as UTF-8 text. ReadManifest
// and ReadPacket pair the reader's answer with what it delivered, so a test can tell a refused
// document from one that was read but gave nothing. A test usually gets the location to read from
// Serve, may append a fault query to it, and then checks the result and that TemporaryFiles is
// empty. Expected locations are built from Folder, the address the served documents lie under.
std::vector<std::string> Utf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts) out.push_back(Utf16ToUtf8(text));
  return out;
}

class UpdateFiles : public UpdateSiteFixture {
 protected:
  // The two members are checked apart because a refused manifest can still have filled the list:
  // with an empty Update after a.xml, ok is false while locations holds a.xml.
  struct Manifest {
    bool ok = false;
    std::vector<std::string> locations;
  };
  static Manifest ReadManifest(const std::string& location) {
    Manifest read;
    std::vector<std::u16string> locations;
    read.ok = ReadUpdateManifest(Utf8ToUtf16(location), locations);
    read.locations = Utf8(locations);
    return read;
  }
  // The result ends in a slash, so the tests append a bare file name to it directly.
  static std::string Folder() { return zyvo::portal::UpdateUrl(Portal(), "Corvel/10.0/", ""); }

  struct PacketFields {
    std::string product, id, title, infoLink, description, location;
    LONG type = -1, size = 0;
  };
  // A null packet becomes nullopt rather than a struct of empty texts, so has_value tells whether
  // the reader produced a packet object.
  static std::optional<PacketFields> FieldsOf(IMivoraUpdatePacket* packet) {
    if (!packet) return std::nullopt;
    PacketFields f;
    zyvo::Bstr text;
    // One Bstr serves all the text getters. The comma makes the getter finish before its text is
    // copied to UTF-8, and the copy must be taken before the next getter reuses the Bstr.
    packet->get_TargetProduct(text.Out()), f.product = text.Utf8();
    packet->get_UpdateID(text.Out()), f.id = text.Utf8();
    packet->get_Title(text.Out()), f.title = text.Utf8();
    packet->get_InfoLink(text.Out()), f.infoLink = text.Utf8();
    packet->get_Description(text.Out()), f.description = text.Utf8();
    packet->get_DownloadLocation(text.Out()), f.location = text.Utf8();
    // The getter writes through a pointer to the enumeration, so it needs a variable of that type
    // before the value goes into the LONG field.
    zyvoUpdateType type = zyvoUpdateTypeQFE;
    packet->get_Type(&type);
    f.type = type;
    packet->get_DownloadSize(&f.size);
    return f;
  }
  // ok with empty fields means that the document was read but lacked an element; ok false with
  // empty fields means that it could not be used.
  struct PacketRead {
    bool ok = false;
    std::optional<PacketFields> fields;
  };
  static PacketRead ReadPacket(const std::string& location) {
    zyvo::ComPtr<IMivoraUpdatePacket> packet;
    PacketRead read;
    read.ok = ReadUpdatePacket(Utf8ToUtf16(location), packet);
    // The fields are copied while the ComPtr still holds the packet; the returned strings do not
    // depend on it afterwards.
    read.fields = FieldsOf(packet.Get());
    return read;
  }
};

// Product code 1 puts Corvel/ between the update address and the version. Code 0 has an empty
// folder in the product table, so the version follows the address directly.
TEST_F(UpdateFiles, ManifestLocationIsTheUpdateAddressFolderAndVersion) {
  EXPECT_EQ(Utf16ToUtf8(ManifestLocation(u"http://h/u/", 1, u"10.0")), "http://h/u/Corvel/10.0/update.manifest");
  EXPECT_EQ(Utf16ToUtf8(ManifestLocation(u"http://h/u/", 0, u"10.0")), "http://h/u/10.0/update.manifest");
}

// A bare name such as 10.0_2_0.xml gains the manifest's folder, but sub/10.0_2_0.xml already has a
// folder part and stays as written. Reading stops at the first bad element: after an empty Update,
// b.xml is not listed although a.xml before it is. The overlong case fails because its
// 256-character name is one past the limit of 255.
TEST_F(UpdateFiles, ManifestsListTheirUpdateElementsInOrder) {
  const std::string folder = Folder();
  struct Case {
    const char* what;
    std::string xml;
    bool ok;
    std::vector<std::string> locations;
  } cases[] = {
      {"bare names beside the manifest, others unchanged, duplicates kept",
       "<m><Update>10.0_2_0.xml</Update><Update>http://elsewhere.example/p/10.0_3_0.xml</Update>"
       "<Update>sub/10.0_2_0.xml</Update><Update>10.0_2_0.xml</Update></m>",
       true,
       {folder + "10.0_2_0.xml", "http://elsewhere.example/p/10.0_3_0.xml", "sub/10.0_2_0.xml",
        folder + "10.0_2_0.xml"}},
      {"names in any case; other elements, comments and blanks ignored",
       "<x>\n  <update>a.xml</update>\n  <!-- note -->\n  <UPDATE>b.xml</UPDATE>\n  <Updates>c.xml</Updates>\n"
       "  <Other>d.xml</Other>\n</x>",
       true,
       {folder + "a.xml", folder + "b.xml"}},
      {"blanks are kept, not trimmed", "<m><Update>   </Update></m>", true, {folder + "   "}},
      {"an element without text spoils the whole manifest",
       "<m><Update>a.xml</Update><Update/><Update>b.xml</Update></m>", false, {folder + "a.xml"}},
      {"a root without updates", "<m/>", true, {}},
      {"not XML", "Update: a.xml", false, {}},
      {"a location too long to split", "<m><Update>" + std::string(256, 'n') + ".xml</Update></m>", false, {}},
  };
  for (const Case& c : cases) {
    const Manifest read = ReadManifest(Serve("Corvel/10.0/", "update.manifest", c.xml));
    EXPECT_EQ(read.ok, c.ok) << c.what;
    // The list is compared for refused manifests too, which pins down what remains in it after a
    // failure.
    EXPECT_EQ(read.locations, c.locations) << c.what;
  }
  // Nothing was served under this name, so a missing manifest has to be a failure and not an empty
  // list.
  EXPECT_FALSE(ReadManifest(Folder() + "missing.manifest").ok);
  EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

TEST_F(UpdateFiles, ManifestFromALocalPathAndOneCutOrSlowOnTheWire) {
  const std::string local = profile.Path("update.manifest");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the next line reads it.
  std::ofstream(local) << "<m><Update>10.0_2_0.xml</Update></m>";
  EXPECT_EQ(ReadManifest(local).locations, std::vector<std::string>{profile.root() + "/10.0_2_0.xml"});

  const std::string url = Serve("Corvel/10.0/", "update.manifest", "<m><Update>10.0_2_0.xml</Update></m>");
  EXPECT_FALSE(ReadManifest(url + "?fault_cut=10").ok);
  EXPECT_FALSE(ReadManifest(url + "?fault_status=500").ok);
  // A slow reply is no failure: the reader has to wait for the whole document and still find its
  // one entry.
  const Manifest slow = ReadManifest(url + "?fault_rate=200&fault_delay_ms=300");
  EXPECT_TRUE(slow.ok);
  EXPECT_EQ(slow.locations.size(), 1u);
  EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

// A document whose reply breaks on the wire is not read, leaves no temporary
// file, and the next read of the same document works.
class BrokenUpdateFiles : public UpdateFiles, public ::testing::WithParamInterface<std::string> {};

// The parameter picks the reader and the document, so both kinds go through the same faults.
TEST_P(BrokenUpdateFiles, BrokenRepliesAreNotReadAndTheNextReadWorks) {
  const bool manifest = GetParam() == "manifest";
  const std::string text = manifest ? "<m><Update>10.0_2_0.xml</Update></m>"
                                    : zyvo::portal::UpdatePacketText(Packet("10.0_2_0"));
  const std::string url = Serve("Corvel/10.0/", manifest ? "update.manifest" : "10.0_2_0.xml", text);
  // Whether the read succeeded, and whether it gave anything.
  const auto read = [&](const std::string& location) -> std::pair<bool, bool> {
    if (manifest) {
      // A manifest read gives no object to test for, so a list that is not empty stands for having
      // given something. This works because the document has one entry.
      const Manifest m = ReadManifest(location);
      return {m.ok, !m.locations.empty()};
    }
    const PacketRead p = ReadPacket(location);
    return {p.ok, p.fields.has_value()};
  };
  for (const zyvo::testing::BrokenReply& broken : zyvo::testing::BrokenReplies(text.size())) {
    SCOPED_TRACE(broken.name);
    // Both halves must be false. Unlike the malformed manifest above, which kept a.xml, a reply
    // broken on the wire may not leave a partial list behind.
    EXPECT_EQ(read(url + "?" + broken.Query()), std::make_pair(false, false));
    // Checked inside the loop so that a leftover file is reported with the name of the fault that
    // caused it.
    EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
  }
  // The same address without a fault query, read after all the failures, shows that none of them
  // left anything that spoils a later read.
  EXPECT_EQ(read(url), std::make_pair(true, true));
}

INSTANTIATE_TEST_SUITE_P(Documents, BrokenUpdateFiles, ::testing::Values("manifest", "packet"));

TEST_F(UpdateFiles, ManifestDownloadsSayWhoTheyAre) {
  // The results are ignored here and below; the test is about the requests these two reads send.
  ReadManifest(Serve("Corvel/10.0/", "update.manifest", "<m/>"));
  ReadPacket(Serve("Corvel/10.0/", "10.0_2_0.xml", zyvo::portal::UpdatePacketText(Packet("10.0_2_0"))));
  std::vector<std::string> agents;
  // The rfind from position 0 is a prefix test that keeps requests below /update/. Comparing the
  // whole list afterwards also fixes the order and shows that each read sent one request.
  for (const auto& r : Portal().Requests())
    if (r.path.rfind("/update/", 0) == 0) agents.push_back(r.Header("User-Agent"));
  EXPECT_EQ(agents, (std::vector<std::string>{"Mivora Update Manifest Download", "Mivora Update Packet Download"}));
}

TEST_F(UpdateFiles, ACompletePacketCarriesEveryElement) {
  // The title holds markup characters, so it comes back unchanged only if escaping in the packet
  // text and unescaping in the reader match.
  zyvo::portal::UpdatePacketFile file = Packet("10.0_2_0", "Service <Pack> 2 & more");
  file.type = "1";
  file.downloadSize = "3000000000";  // past 32 bits: not a 32-bit number
  EXPECT_FALSE(ReadPacket(Serve("Corvel/10.0/", "big.xml", zyvo::portal::UpdatePacketText(file))).fields);

  // The largest value a signed 32-bit LONG can hold is still accepted, while the 3000000000 above
  // gave no packet.
  file.downloadSize = "2147483647";
  const PacketRead read = ReadPacket(Serve("Corvel/10.0/", "10.0_2_0.xml", zyvo::portal::UpdatePacketText(file)));
  EXPECT_TRUE(read.ok);
  ASSERT_TRUE(read.fields);
  EXPECT_EQ(read.fields->product, "Mivora Corvel");
  EXPECT_EQ(read.fields->type, 1);
  EXPECT_EQ(read.fields->id, "id-10.0_2_0");
  EXPECT_EQ(read.fields->title, "Service <Pack> 2 & more");
  EXPECT_EQ(read.fields->infoLink, "https://info.example/10.0_2_0");
  EXPECT_EQ(read.fields->description, "About 10.0_2_0");
  EXPECT_EQ(read.fields->size, 2147483647);
  EXPECT_EQ(read.fields->location, Folder() + "setup-10.0_2_0.bin");
  EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

TEST_F(UpdateFiles, DownloadLocationsResolveBelowThePacketUnlessAWebAddress) {
  const std::pair<const char*, std::string> cases[] = {
      {"setup.exe", Folder() + "setup.exe"},
      {"sub/setup.exe", Folder() + "sub/setup.exe"},
      {"setup.exe?fault_rate=1000", Folder() + "setup.exe?fault_rate=1000"},
      {"http://mirror.example/x/setup.exe", "http://mirror.example/x/setup.exe"},
      {"HTTPS://mirror.example/setup.exe", "HTTPS://mirror.example/setup.exe"},
  };
  for (const auto& [location, resolved] : cases) {
    zyvo::portal::UpdatePacketFile file = Packet("10.0_2_0");
    file.downloadLocation = location;
    const PacketRead read = ReadPacket(Serve("Corvel/10.0/", "10.0_2_0.xml", zyvo::portal::UpdatePacketText(file)));
    // Must stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(read.fields) << location;
    EXPECT_EQ(read.fields->location, resolved);
  }
}

TEST_F(UpdateFiles, IncompleteOrBrokenPacketsGiveNoPacket) {
  // Seven of the eight elements, without DownloadLocation, which most cases append in some form.
  const std::string complete =
      "<Product>P</Product><Type>0</Type><ID>i</ID><Title>t</Title><InfoLink>l</InfoLink>"
      "<Description>d</Description><DownloadSize>5</DownloadSize>";
  // A missing element gives ok without a packet, while an empty or unreadable one makes the read
  // itself fail. The repeated elements show that an earlier good value does not help: Type 0
  // followed by Type 1.5 is refused.
  struct Case {
    const char* what;
    std::string xml;
    bool ok;
    bool packet;
  } cases[] = {
      {"all eight, names in any case", "<p><product>P</product><TYPE>2</TYPE><id>i</id><title>t</title>"
                                       "<infolink>l</infolink><DESCRIPTION>d</DESCRIPTION><downloadsize>5</downloadsize>"
                                       "<downloadlocation>s.bin</downloadlocation></p>",
       true, true},
      {"no InfoLink", "<p><Product>P</Product><Type>0</Type><ID>i</ID><Title>t</Title><Description>d</Description>"
                      "<DownloadSize>5</DownloadSize><DownloadLocation>s.bin</DownloadLocation></p>",
       true, false},
      {"no DownloadLocation", "<p>" + complete + "</p>", true, false},
      {"an empty DownloadLocation text", "<p>" + complete + "<DownloadLocation></DownloadLocation></p>", false, false},
      {"a DownloadLocation of blanks counts", "<p>" + complete + "<DownloadLocation> </DownloadLocation></p>", true,
       true},
      {"an empty element", "<p>" + complete + "<Title/><DownloadLocation>s.bin</DownloadLocation></p>", false, false},
      {"a Type that is not a whole number",
       "<p>" + complete + "<Type>1.5</Type><DownloadLocation>s.bin</DownloadLocation></p>", false, false},
      {"a DownloadSize that is not a number",
       "<p>" + complete + "<DownloadSize>big</DownloadSize><DownloadLocation>s.bin</DownloadLocation></p>", false,
       false},
      {"not XML", "Product=P", false, false},
  };
  for (const Case& c : cases) {
    const PacketRead read = ReadPacket(Serve("Corvel/10.0/", "p.xml", c.xml));
    EXPECT_EQ(read.ok, c.ok) << c.what;
    EXPECT_EQ(read.fields.has_value(), c.packet) << c.what;
  }
  EXPECT_FALSE(ReadPacket(Folder() + "missing.xml").fields);
  EXPECT_EQ(TemporaryFiles(), std::set<std::string>{});
}

// All eight elements are present once a.bin has been read, yet Title, DownloadLocation and Type
// are still replaced by the later ones. The reader therefore cannot stop as soon as the packet is
// complete.
TEST_F(UpdateFiles, TheLastElementOfANameWins) {
  const PacketRead read = ReadPacket(Serve(
      "Corvel/10.0/", "p.xml",
      "<p><Title>first</Title><Product>P</Product><Type>0</Type><ID>i</ID><InfoLink>l</InfoLink>"
      "<Description>d</Description><DownloadSize>5</DownloadSize><DownloadLocation>a.bin</DownloadLocation>"
      "<Title>second</Title><DownloadLocation>b.bin</DownloadLocation><Type>2</Type></p>"));
  ASSERT_TRUE(read.fields);
  EXPECT_EQ(read.fields->title, "second");
  EXPECT_EQ(read.fields->location, Folder() + "b.bin");
  EXPECT_EQ(read.fields->type, 2);
}

}  // namespace
}  // namespace mivora::updates::testing
