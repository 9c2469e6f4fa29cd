/*
 * Exercises the CKMLFileAssociation COM class and the programs behind it, comparing three views of
 * one association: IsRegistered, the default value of the user's .kml key, and what xdg-mime
 * answers. Register and Unregister start a handler program and return without its result, so tests
 * poll before they look at what it wrote. A test settles first which handler will be found: a
 * recording script, the build's program through UseTheBuildsPrograms, or none. The last tests run
 * the handler directly on a file and drive registration through the mivora command line.
 */
#include "shellint/kml_file_association.h"

#include <chrono>

#include "clock/test_clock.h"
#include "processes.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "shellint_fixture.h"
#include "zyvo/com_ptr.h"
#include "zyvo/family_programs.h"
#include "zyvo/platform_components.h"

namespace {

using mivora::shellint::CKMLFileAssociation;
using zyvo::RegKey;
using zyvo::testing::ReadText;
using zyvo::testing::WaitUntil;
using zyvo::testing::WriteScript;
using zyvo::testing::WriteText;

constexpr char kKmlMimeType[] = "application/vnd.google-earth.kml+xml";

class KmlFileAssociationTest : public zyvo::testing::ShellIntegrationTest {
 protected:
  // EXPECT, since ASSERT returns from its function and a constructor does not allow that; a failed
  // creation is reported but does not stop the test body.
  KmlFileAssociationTest() {
    EXPECT_EQ(CKMLFileAssociation::CreateInstance(nullptr, IID_IKMLFileAssociation,
                                                  association.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }

  bool Registered() {
    VARIANT_BOOL value = 1;  // neither true nor false: the call must set it
    EXPECT_EQ(association->IsRegistered(&value), S_OK);
    // VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so a starting 1 that survives the call fails
    // here.
    EXPECT_TRUE(value == VARIANT_TRUE || value == VARIANT_FALSE) << value;
    return value == VARIANT_TRUE;
  }

  // Takes the type and raw bytes so that a case can store a string without its terminator, or a
  // value that is no string. A failed ASSERT leaves only this helper; the calling test goes on.
  static void SetKmlDefault(HKEY root, DWORD type, const std::vector<BYTE>& data) {
    RegKey key = RegKey::Create(root, std::u16string_view(zyvo::family::kKmlExtensionKey));
    ASSERT_EQ(key.Write(u"", type, data), ERROR_SUCCESS);
  }
  // UTF-16 with the low byte first and no terminator: 'M', 0x004D, becomes 4D 00.
  static std::vector<BYTE> StringBytes(std::u16string_view text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
      bytes.push_back(static_cast<BYTE>(c));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
  }
  // Adds one UTF-16 null, which is two bytes: "Mivora" gives 14 bytes and the empty string 2.
  static std::vector<BYTE> Terminated(std::u16string_view text) {
    std::vector<BYTE> bytes = StringBytes(text);
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
  }
  // A key that cannot be opened gives nullopt, which stays distinct from a default value that is
  // an empty string.
  static std::optional<std::u16string> KmlDefault() {
    const RegKey key = RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(zyvo::family::kKmlExtensionKey));
    return key ? key.ReadString(u"") : std::nullopt;
  }
  static std::string DesktopDefault() {
    const zyvo::testing::ProgramResult query = zyvo::testing::RunProgram("xdg-mime", {"query", "default", kKmlMimeType});
    // Without a newline find gives npos and substr takes the whole output, so no answer comes back
    // as an empty string.
    std::string line = query.output.substr(0, query.output.find('\n'));
    return line;
  }
  // The handler started by Register or Unregister runs on its own; the hive
  // tells when it is done, as it writes the hive last.
  bool BecomesRegistered(bool want) {
    // Each poll is a full IsRegistered call with its checks. A timeout gives false, so callers
    // assert on it before reading the other places.
    return WaitUntil([&] { return Registered() == want; }, std::chrono::seconds(10));
  }

  zyvo::ComPtr<IKMLFileAssociation> association;
};

// The default value of the user's .kml key is compared whole, without
// regard to case, within the 259 characters read.
TEST_F(KmlFileAssociationTest, IsRegisteredReadsTheUsersKmlClass) {
  // 14 characters and 300 more make 314, past the 259 that are read.
  const std::u16string longer = u"Mivora.kmlfile" + std::u16string(300, u'x');
  std::u16string endsEarly = u"Mivora.kmlfile";
  // The null is appended by itself because a literal converted to a string would end at it. A
  // comparison that stopped at this null would see a match; the case expects false because the
  // stored value, 315 characters, is too long as a whole.
  endsEarly += u'\0';
  endsEarly += std::u16string(300, u'x');
  const struct {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    bool registered;
  } cases[] = {
      {"exact", REG_SZ, Terminated(u"Mivora.kmlfile"), true},
      {"other case", REG_SZ, Terminated(u"mIVORA.KMLFILE"), true},
      {"expandable string", REG_EXPAND_SZ, Terminated(u"Mivora.kmlfile"), true},
      {"without a terminator", REG_SZ, StringBytes(u"Mivora.kmlfile"), true},
      {"followed by more", REG_SZ, Terminated(u"Mivora.kmlfile2"), false},
      {"only the first part", REG_SZ, Terminated(u"Mivora"), false},
      {"empty", REG_SZ, Terminated(u""), false},
      {"another class", REG_SZ, Terminated(u"Other.kmlfile"), false},
      {"too long for the room read", REG_SZ, Terminated(longer), false},
      {"ends early but too long for the room read", REG_SZ, Terminated(endsEarly), false},
      {"a number", REG_DWORD, {1, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the type and data of the same value, so nothing has to be cleaned up
    // between cases.
    SetKmlDefault(HKEY_CURRENT_USER, c.type, c.data);
    EXPECT_EQ(Registered(), c.registered);
  }
}

TEST_F(KmlFileAssociationTest, WithoutTheUsersKeyItIsNotRegistered) {
  EXPECT_FALSE(Registered());
  EXPECT_EQ(association->IsRegistered(nullptr), E_POINTER);
  // The machine's association is not the user's.
  SetKmlDefault(HKEY_LOCAL_MACHINE, REG_SZ, Terminated(u"Mivora.kmlfile"));
  EXPECT_FALSE(Registered());
  // The returned key object is dropped at once, but the key stays in the hive, now with no default
  // value.
  RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(zyvo::family::kKmlExtensionKey));
  EXPECT_FALSE(Registered()) << "a key without a default value";
}

// The handler gets its switch as its one argument; the class gives it one
// second and does not wait for it.
TEST_F(KmlFileAssociationTest, RegisterAndUnregisterStartTheHandlerWithItsSwitch) {
  const std::string marker = profile.Path("tmp/handler-arguments");
  // Records the argument count and the first argument, and appends, so that a second start shows
  // as a second line instead of hiding the first.
  WriteScript(OwnProgram("MivoraFileHandler"), "echo \"$# $1\" >> \"" + marker + "\"\n");
  {
    // The one second is measured on the test clock, which allows an exact comparison. The block
    // ends that clock before the polling below.
    zyvo::clock::TestClock clock;
    const auto before = clock.Now();
    EXPECT_EQ(association->Register(), S_OK);
    EXPECT_EQ(clock.Now() - before, std::chrono::seconds(1));
  }
  // The first line must be there before Unregister starts a second script, or the order of the two
  // lines would be left to chance.
  ASSERT_TRUE(WaitUntil([&] { return ReadText(marker) == "1 /registerkml\n"; })) << ReadText(marker);
  EXPECT_EQ(association->Unregister(), S_OK);
  EXPECT_TRUE(WaitUntil([&] { return ReadText(marker) == "1 /registerkml\n1 /unregisterkml\n"; })) << ReadText(marker);
}

TEST_F(KmlFileAssociationTest, WithoutTheHandlerNothingChanges) {
  // S_OK does not tell that anything was registered: it comes back even with no handler to start,
  // and only IsRegistered shows the outcome.
  EXPECT_EQ(association->Register(), S_OK);
  EXPECT_FALSE(Registered());
  EXPECT_FALSE(KmlDefault());
  EXPECT_EQ(association->Unregister(), S_OK);
}

// The real handler makes the user hive's and the desktop's association the
// family's, and puts back exactly what both were.
TEST_F(KmlFileAssociationTest, TheHandlerRegistersAndPutsBackWhatWasBefore) {
  UseTheBuildsPrograms();
  const std::string mimeApps = profile.Path("home/.config/mimeapps.list");
  // The unrelated entries are here because the list is compared as a whole at the end: losing or
  // reordering any of them would fail, not just a wrong KML line.
  const std::string originalList =
      "[Added Associations]\ntext/plain=other.desktop;\n\n[Default Applications]\ntext/html=other.desktop;\n" +
      std::string(kKmlMimeType) + "=other.desktop;\n";
  WriteText(mimeApps, originalList);
  WriteText(profile.Path("home/.local/share/applications/other.desktop"),
            "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\n");
  SetKmlDefault(HKEY_CURRENT_USER, REG_SZ, Terminated(u"Other.kmlfile"));
  // Precondition for the checks after unregistering: if xdg-mime did not already answer with this
  // entry, getting it back would prove nothing.
  ASSERT_EQ(DesktopDefault(), "other.desktop");

  EXPECT_EQ(association->Register(), S_OK);
  ASSERT_TRUE(BecomesRegistered(true));
  EXPECT_EQ(DesktopDefault(), "Mivora.kmlfile.desktop");
  const std::string handler = zyvo::testing::BuildCommonFiles() + "/Mivora/bin/MivoraFileHandler";
  const std::string desktopFile = profile.Path("home/.local/share/applications/Mivora.kmlfile.desktop");
  // The newlines on both sides make this match a complete line, so extra text before or after the
  // command would fail.
  EXPECT_NE(ReadText(desktopFile).find("\nExec=" + handler + " %f\n"), std::string::npos) << ReadText(desktopFile);
  EXPECT_NE(ReadText(desktopFile).find("\nMimeType=" + std::string(kKmlMimeType) + ";\n"), std::string::npos);
  const RegKey command = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Classes\\Mivora.kmlfile\\shell\\open\\command");
  // Both the program and %1 are in quotes, so a path with spaces stays one argument.
  EXPECT_EQ(command.ReadString(u""), zyvo::Utf8ToUtf16("\"" + handler + "\" \"%1\""));

  // Again: what was before stays what it was, not the family's own.
  EXPECT_EQ(association->Register(), S_OK);
  EXPECT_TRUE(Registered());

  EXPECT_EQ(association->Unregister(), S_OK);
  ASSERT_TRUE(BecomesRegistered(false));
  // Register ran twice, so this holds only if the second run did not save the family's own class
  // over the earlier value.
  EXPECT_EQ(KmlDefault(), u"Other.kmlfile");
  EXPECT_EQ(DesktopDefault(), "other.desktop");
  EXPECT_EQ(ReadText(mimeApps), originalList);
  EXPECT_FALSE(std::filesystem::exists(desktopFile));
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\Classes\\Mivora.kmlfile"));
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\ZYVO\\Mivora File Handler"));
}

TEST_F(KmlFileAssociationTest, WithNothingBeforeUnregisteringLeavesNothing) {
  UseTheBuildsPrograms();
  EXPECT_EQ(association->Register(), S_OK);
  ASSERT_TRUE(BecomesRegistered(true));
  EXPECT_EQ(association->Unregister(), S_OK);
  ASSERT_TRUE(BecomesRegistered(false));
  // The key itself must be gone, not just its default value, since there was no key before
  // registering.
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(zyvo::family::kKmlExtensionKey)));
  EXPECT_EQ(DesktopDefault(), "");
  // Looks only for the MIME type, so a list file that remains without such an entry passes.
  EXPECT_EQ(ReadText(profile.Path("home/.config/mimeapps.list")).find(kKmlMimeType), std::string::npos);
}

// A choice the user made after registering is the user's: unregistering
// leaves it.
TEST_F(KmlFileAssociationTest, UnregisteringKeepsWhatTheUserChoseSince) {
  UseTheBuildsPrograms();
  EXPECT_EQ(association->Register(), S_OK);
  ASSERT_TRUE(BecomesRegistered(true));
  SetKmlDefault(HKEY_CURRENT_USER, REG_SZ, Terminated(u"Chosen.later"));
  WriteText(profile.Path("home/.local/share/applications/later.desktop"),
            "[Desktop Entry]\nType=Application\nName=Later\nExec=true %f\n");
  ASSERT_EQ(zyvo::testing::RunProgram("xdg-mime", {"default", "later.desktop", kKmlMimeType}).exitCode, 0);

  // Run directly, so that the test waits for its exit. Polling IsRegistered would not do: the new
  // default value already makes it false before the handler has done anything.
  EXPECT_EQ(zyvo::testing::RunProgram(zyvo::testing::BuildCommonFiles() + "/Mivora/bin/MivoraFileHandler",
                                      {"/unregisterkml"}).exitCode,
            0);
  EXPECT_EQ(KmlDefault(), u"Chosen.later");
  EXPECT_EQ(DesktopDefault(), "later.desktop");
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, u"Software\\Classes\\Mivora.kmlfile"));
}

// Given a file, the handler starts the newest Corvel's application, else
// Voyel's: bin/Plotra, else bin/Qx, whichever can run first.
TEST_F(KmlFileAssociationTest, TheHandlerHandsAFileToTheInstalledApplication) {
  RegisterLibraries();
  const std::string marker = profile.Path("tmp/opened");
  auto install = [&](const std::string& code, const std::string& version, std::vector<std::string> applications) {
    const std::string folder = profile.Path("products/" + code + "-" + version);
    std::filesystem::create_directories(folder + "/bin");
    // The script writes a .part file and renames it, so the marker appears with its full content
    // and a waiting test cannot read half a line. An empty list adds a product with no application
    // in it.
    for (const std::string& application : applications)
      WriteScript(folder + "/bin/" + application, "echo \"" + code + "-" + version + "/" + application +
                                                      " $# $1\" > \"" + marker + ".part\"; mv \"" + marker +
                                                      ".part\" \"" + marker + "\"\n");
    ASSERT_EQ(Mivora({"products", "add", code, version, folder}).exitCode, 0);
  };
  const std::string handler = zyvo::testing::BuildCommonFiles() + "/Mivora/bin/MivoraFileHandler";
  auto open = [&](const std::string& expected) {
    // Removes the previous result, which would otherwise satisfy the wait below at once. The space
    // in the path shows that the file reaches the application as one argument.
    std::filesystem::remove(marker);
    const zyvo::testing::ProgramResult opened = zyvo::testing::RunProgram(handler, {"/data/a place.kml"});
    EXPECT_EQ(opened.exitCode, 0) << opened.output;
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
    EXPECT_EQ(ReadText(marker), expected + " 1 /data/a place.kml\n");
  };

  const zyvo::testing::ProgramResult none = zyvo::testing::RunProgram(handler, {"/data/a place.kml"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.output.find("no Mivora application is installed"), std::string::npos) << none.output;

  install("4", "2.0", {"Plotra", "Qx"});
  open("4-2.0/Plotra");
  install("1", "9.3", {"Plotra"});
  open("1-9.3/Plotra");
  // 10.0 must rank above 9.3, which a comparison as text would reverse. The version is settled
  // before the program name: Qx of 10.0 wins over Plotra of 9.3.
  install("1", "10.0", {"Qx"});
  open("1-10.0/Qx");
  // With nothing to run in 10.1, the choice moves on to product 4 and not back to 10.0 or 9.3:
  // only the newest version of product 1 is considered.
  install("1", "10.1", {});
  open("4-2.0/Plotra");
}

// The command line confirms through IsRegistered, and both sides change.
TEST_F(KmlFileAssociationTest, MivoraKmlRegistersAndUnregisters) {
  RegisterLibraries();
  // Has to come before UseTheBuildsPrograms, while there is still no handler to find.
  const zyvo::testing::ProgramResult missing = Mivora({"kml", "register"});
  EXPECT_EQ(missing.exitCode, 1) << "no handler in the profile's own folder";
  EXPECT_NE(missing.output.find("not registered"), std::string::npos) << missing.output;

  UseTheBuildsPrograms();
  EXPECT_EQ(Mivora({"kml", "status"}).output, "not registered\n");
  const zyvo::testing::ProgramResult registered = Mivora({"kml", "register"});
  EXPECT_EQ(registered.exitCode, 0) << registered.output;
  EXPECT_EQ(registered.output, "registered\n");
  EXPECT_EQ(Mivora({"kml", "status"}).output, "registered\n");
  EXPECT_EQ(DesktopDefault(), "Mivora.kmlfile.desktop");

  const zyvo::testing::ProgramResult unregistered = Mivora({"kml", "unregister"});
  EXPECT_EQ(unregistered.exitCode, 0) << unregistered.output;
  EXPECT_EQ(Mivora({"kml", "status"}).output, "not registered\n");
  EXPECT_EQ(DesktopDefault(), "");
  // An unknown word gives 2, distinct from the 1 of a registration that did not take effect.
  EXPECT_EQ(Mivora({"kml", "sideways"}).exitCode, 2);
}

}  // namespace
