// The credential protector through its interface: round trips, tampered and
// foreign values, the master key's file and its refusal rules, and the
// imagery token setting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "imagery_token.h"
#include "registered_components.h"
#include "registry/reg_key.h"

namespace {

namespace fs = std::filesystem;
using zyvo::Bstr;
using zyvo::ComPtr;
using zyvo::Variant;
using zyvo::testing::BytesOf;
using zyvo::testing::TempProfile;
using zyvo::testing::VariantOf;

// Checks ICredentialProtector from the caller's side: a protected value opens again with the same
// credential key in the same profile, and other attempts fail with a specific code. SetUp creates
// one protector, and the Protect, TryProtect and Unprotect helpers wrap its calls. The master key
// is a file in the profile in force, so starting another TempProfile puts the same protector
// before a different key, or none. The imagery token tests store their token with
// StoreImageryToken and read it back through Obtain, using a separate machine key file.
constexpr char kCredentialKey[] = "zyvo-test-credential-key";

// Outcome of one Unprotect call. Look at hr first, since an empty text is also a valid secret.
struct Unprotected {
  HRESULT hr;
  std::string text;
};

class CredentialProtectorTest : public zyvo::testing::RegisteredComponents {
 protected:
  void SetUp() override {
    // The base class must run first: creating the protector needs the registered library.
    RegisteredComponents::SetUp();
    protector_ = Create<ICredentialProtector>(CLSID_CredentialProtector);
    // A fatal failure in SetUp keeps the test body from running, so tests may use protector_
    // without checking it.
    ASSERT_TRUE(protector_);
  }

  // For calls that must succeed. It returns a value, so it can only use EXPECT; after a failure
  // the caller goes on with whatever the variant holds.
  Variant Protect(const std::string& text, const std::string& key = kCredentialKey) {
    Variant value;
    EXPECT_EQ(protector_->Protect(Bstr(key).Get(), Bstr(text).Get(), value.Out()), S_OK);
    return value;
  }
  // For calls that may fail: hands back the code, and on failure requires that no value was left
  // in the out variant.
  HRESULT TryProtect(const std::string& text) {
    Variant value;
    const HRESULT hr = protector_->Protect(Bstr(std::string(kCredentialKey)).Get(), Bstr(text).Get(), value.Out());
    if (FAILED(hr)) {
      EXPECT_EQ(value.Type(), VT_EMPTY);
    }
    return hr;
  }
  // Passes the VARIANT by value, which copies the structure but not the array; the array still
  // belongs to the caller's Variant.
  Unprotected Unprotect(const Variant& value, const std::string& key = kCredentialKey) {
    Bstr text;
    const HRESULT hr = protector_->Unprotect(Bstr(key).Get(), *value.Get(), text.Out());
    if (FAILED(hr)) {
      // Failure must give a null string, not an empty one, because an empty string is what a
      // protected "" opens to.
      EXPECT_EQ(text.Get(), nullptr);
    }
    return {hr, text.Utf8()};
  }

  // In the profile now in force (a test may start another one).
  static std::string KeyFolder() { return std::string(std::getenv("XDG_DATA_HOME")) + "/zyvo/credential-protector"; }
  // Worked out anew at each call, so it follows a TempProfile started in the middle of a test.
  static std::string KeyFile() { return KeyFolder() + "/master.key"; }

  // Stays the same object when a test changes the profile, so it must find the key of the profile
  // in force at each call.
  ComPtr<ICredentialProtector> protector_;
};

// A file that cannot be opened reads as an empty string. Symbolic links are followed, which the
// refusal test uses to read a key that was moved behind one.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Uses lstat, so a symbolic link reports its own mode and not that of its target. The mask keeps
// the permission bits and drops the file type.
mode_t ModeOf(const std::string& path) {
  struct stat info{};
  lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// ---------------------------------------------------------------- round trips

TEST_F(CredentialProtectorTest, RoundTripsTextsAsNonceCipherTextAndTag) {
  // Covers the empty text, characters outside ASCII including one that needs a surrogate pair, a
  // long text, and an embedded null. The last needs its explicit length 3, or the string would end
  // after "a".
  const std::string texts[] = {"", "secret", "Pässwörd ✓ 🙂 ключ", std::string(10000, 'x'), std::string("a\0b", 3)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    const Variant value = Protect(text);
    ASSERT_EQ(value.Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(SafeArrayGetDim(value.Get()->parray), 1u);
    // The size counts UTF-8 bytes: "secret" gives 24 + 6 + 16 = 46, the empty text gives 40, and a
    // character such as ✓ adds three.
    EXPECT_EQ(BytesOf(value).size(), 24 + text.size() + 16);
    const Unprotected back = Unprotect(value);
    EXPECT_EQ(back.hr, S_OK);
    EXPECT_EQ(back.text, text);
  }
}

TEST_F(CredentialProtectorTest, EachProtectUsesAFreshNonceAndAnotherObjectReadsIt) {
  // Equal texts under equal keys must still differ as values; with a repeated nonce, anyone could
  // see that two stored secrets are the same.
  const Variant first = Protect("same"), second = Protect("same");
  EXPECT_NE(BytesOf(first), BytesOf(second));
  // A second object proves that opening a value needs nothing kept inside the object that made it.
  const auto other = Create<ICredentialProtector>(CLSID_CredentialProtector);
  Bstr text;
  ASSERT_EQ(other->Unprotect(Bstr(std::string(kCredentialKey)).Get(), *first.Get(), text.Out()), S_OK);
  EXPECT_EQ(text.Utf8(), "same");
}

TEST_F(CredentialProtectorTest, ByReferenceArrayIsAccepted) {
  Variant value = Protect("by reference");
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
  // The reference points into value's own VARIANT, so value must outlive the call. The reference
  // owns nothing and needs no clearing.
  reference.pparray = &value.Get()->parray;
  Bstr text;
  EXPECT_EQ(protector_->Unprotect(Bstr(std::string(kCredentialKey)).Get(), reference, text.Out()), S_OK);
  EXPECT_EQ(text.Utf8(), "by reference");
}

// ---------------------------------------------------------------- values that must not open

TEST_F(CredentialProtectorTest, AnyChangedByteFails) {
  const std::vector<BYTE> bytes = BytesOf(Protect("hunter2"));
  ASSERT_EQ(bytes.size(), 24u + 7u + 16u);
  // Every position: the nonce (0-23), the cipher text (24-30), the tag (31-46).
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Flips the lowest and then the highest bit. An XOR with a nonzero mask always changes the
    // byte, so none of the 94 variants equals the original.
    for (BYTE flip : {BYTE{0x01}, BYTE{0x80}}) {
      std::vector<BYTE> changed = bytes;
      changed[i] ^= flip;
      EXPECT_EQ(Unprotect(VariantOf(changed)).hr, CREDPROT_E_DAMAGED) << "byte " << i;
    }
  }
}

TEST_F(CredentialProtectorTest, TruncatedExtendedAndOtherVariantsFail) {
  const std::vector<BYTE> bytes = BytesOf(Protect("hunter2"));
  // 24 is a nonce alone, and 39 is one short of the smallest valid value, 24 + 16 = 40. The last,
  // 46 bytes, is long enough in form, so only the tag check can reject it.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{24}, std::size_t{39}, bytes.size() - 1}) {
    EXPECT_EQ(Unprotect(VariantOf({bytes.begin(), bytes.begin() + static_cast<long>(size)})).hr, CREDPROT_E_DAMAGED)
        << size;
  }
  std::vector<BYTE> extended = bytes;
  extended.push_back(0);
  EXPECT_EQ(Unprotect(VariantOf(extended)).hr, CREDPROT_E_DAMAGED);

  EXPECT_EQ(Unprotect(Variant()).hr, CREDPROT_E_DAMAGED);
  // Plain text in a string variant must be refused, not handed back as if it had been opened.
  EXPECT_EQ(Unprotect(Variant(std::string_view("hunter2"))).hr, CREDPROT_E_DAMAGED);
  Variant words;
  words.Get()->vt = VT_ARRAY | VT_I4;
  // Twenty 4-byte elements make 80 bytes, more than the minimum of 40, so it is the element type
  // that must cause the refusal and not the size.
  words.Get()->parray = SafeArrayCreateVector(VT_I4, 0, 20);
  EXPECT_EQ(Unprotect(words).hr, CREDPROT_E_DAMAGED);
}

TEST_F(CredentialProtectorTest, AnotherCredentialKeyFails) {
  const Variant value = Protect("hunter2", "key one");
  // A trailing space or a different case makes another key: the key text is neither trimmed nor
  // folded.
  for (const char* key : {"key two", "", "key one ", "Key one"}) EXPECT_EQ(Unprotect(value, key).hr, CREDPROT_E_DAMAGED) << key;
  // Shows that the failures above came from the keys and not from a bad value.
  EXPECT_EQ(Unprotect(value, "key one").hr, S_OK);
}

TEST_F(CredentialProtectorTest, AnotherUsersKeyFails) {
  const std::vector<BYTE> bytes = BytesOf(Protect("hunter2"));
  // From here to the end of the test this profile is in force, and KeyFile and protector_ work on
  // it.
  TempProfile otherUser;
  // No key yet in the other profile: nothing to open with, and none is made.
  const fs::path otherKey = otherUser.Path("home/.local/share/zyvo/credential-protector/master.key");
  EXPECT_EQ(Unprotect(VariantOf(bytes)).hr, CREDPROT_E_NO_KEY);
  EXPECT_FALSE(fs::exists(otherKey));
  // With a key of its own: that key does not open the value.
  Protect("other");
  EXPECT_TRUE(fs::exists(otherKey));
  // The credential key is the same as before, so only the master key differs: both are needed to
  // open a value.
  EXPECT_EQ(Unprotect(VariantOf(bytes)).hr, CREDPROT_E_DAMAGED);
}

TEST_F(CredentialProtectorTest, NullOutPointersFail) {
  const Bstr key(std::string_view("k"));
  EXPECT_EQ(protector_->Protect(key.Get(), key.Get(), nullptr), E_POINTER);
  // The temporary Variant lives until the end of the whole expression, so its array is still valid
  // during the call.
  EXPECT_EQ(protector_->Unprotect(key.Get(), *Protect("x").Get(), nullptr), E_POINTER);
  Bstr token, source;
  Variant expiry;
  EXPECT_EQ(protector_->ObtainImageryToken(key.Get(), nullptr, source.Out(), expiry.Out()), E_POINTER);
}

// ---------------------------------------------------------------- the master key

TEST_F(CredentialProtectorTest, FirstProtectMakesAPrivateKeyFile) {
  // Creating the protector in SetUp must not make a key; only the first Protect does.
  EXPECT_FALSE(fs::exists(KeyFolder()));
  Protect("x");
  EXPECT_EQ(ModeOf(KeyFolder()), 0700u);
  EXPECT_EQ(ModeOf(KeyFile()), 0600u);
  EXPECT_EQ(fs::file_size(KeyFile()), 32u);
  // Exactly one entry: making the key leaves no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(KeyFolder()), fs::directory_iterator()), 1);
  const std::string key = FileBytes(KeyFile());
  Protect("y");
  // A later Protect must reuse the key, because replacing it would make earlier values impossible
  // to open.
  EXPECT_EQ(FileBytes(KeyFile()), key);
}

// Each fault is applied after a key exists and a value was protected; then
// neither Protect nor Unprotect may use the key, and the key stays as it was.
TEST_F(CredentialProtectorTest, UnsafeKeyFileOrFolderIsRefusedAndKept) {
  // One way to spoil the key. The fault gets both paths and changes the file system; needsRoot
  // marks those that give a file or folder to another user.
  struct Case {
    const char* name;
    bool needsRoot;
    std::function<void(const std::string& folder, const std::string& file)> fault;
  };
  const std::vector<Case> cases = {
      {"file mode 0640", false, [](auto&, auto& file) { chmod(file.c_str(), 0640); }},
      {"file mode 0602", false, [](auto&, auto& file) { chmod(file.c_str(), 0602); }},
      {"folder mode 0750", false, [](auto& folder, auto&) { chmod(folder.c_str(), 0750); }},
      {"folder mode 0701", false, [](auto& folder, auto&) { chmod(folder.c_str(), 0701); }},
      {"file is a symbolic link", false,
       [](auto& folder, auto& file) {
         // The key moves one level up and the link leads to it, so its content and mode stay good
         // and being a link is the only fault.
         fs::rename(file, folder + "/../real.key");
         fs::create_symlink("../real.key", file);
       }},
      {"folder is a symbolic link", false,
       [](auto& folder, auto&) {
         fs::rename(folder, folder + ".real");
         fs::create_directory_symlink(folder + ".real", folder);
       }},
      {"file owned by another user", true, [](auto&, auto& file) { ASSERT_EQ(chown(file.c_str(), 4321, -1), 0); }},
      {"folder owned by another user", true,
       [](auto& folder, auto&) { ASSERT_EQ(chown(folder.c_str(), 4321, -1), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Skips this case alone; GTEST_SKIP would end the test and drop the other cases with it.
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": needs root to hand a file to another user\n";
      continue;
    }
    // A new profile for each case, so that one fault does not carry over into the next.
    TempProfile profile;
    const Variant value = Protect("hunter2");
    const std::string key = FileBytes(KeyFile());
    c.fault(KeyFolder(), KeyFile());
    // Protect must report the fault and not make a fresh key in place of the refused one.
    EXPECT_EQ(TryProtect("again"), CREDPROT_E_UNSAFE_KEY);
    EXPECT_EQ(Unprotect(value).hr, CREDPROT_E_UNSAFE_KEY);
    EXPECT_EQ(FileBytes(KeyFile()), key);
  }
}

TEST_F(CredentialProtectorTest, KeyFileOfTheWrongSizeIsUnreadable) {
  const Variant value = Protect("hunter2");
  // 31 and 33 lie just either side of the right size, 32. Resizing leaves the mode alone, so the
  // answer is about size and not about permissions.
  for (std::size_t size : {std::size_t{0}, std::size_t{31}, std::size_t{33}}) {
    fs::resize_file(KeyFile(), size);
    EXPECT_EQ(TryProtect("again"), CREDPROT_E_KEY_UNREADABLE) << size;
    EXPECT_EQ(Unprotect(value).hr, CREDPROT_E_KEY_UNREADABLE) << size;
    EXPECT_EQ(fs::file_size(KeyFile()), size);
  }
}

// ---------------------------------------------------------------- the imagery token

struct ImageryToken {
  HRESULT hr;
  std::string token, source;
  VARTYPE expiryType;
};

ImageryToken Obtain(ICredentialProtector* protector, const std::string& key = kCredentialKey) {
  Bstr token, source;
  // Starts as a number, so an empty type in the result is not just the state it began in.
  Variant expiry(LONG{1});
  const HRESULT hr = protector->ObtainImageryToken(Bstr(key).Get(), token.Out(), source.Out(), expiry.Out());
  return {hr, token.Utf8(), source.Utf8(), expiry.Type()};
}

TEST_F(CredentialProtectorTest, ImageryTokenComesFromTheProtectedMachineSetting) {
  ImageryToken none = Obtain(protector_.Get());
  EXPECT_EQ(none.hr, CREDPROT_E_NO_IMAGERY_TOKEN);
  EXPECT_EQ(none.token, "");

  ASSERT_EQ(zyvo::components::StoreImageryToken(kCredentialKey, "imagery-token-123"), S_OK);
  const ImageryToken found = Obtain(protector_.Get());
  EXPECT_EQ(found.hr, S_OK);
  EXPECT_EQ(found.token, "imagery-token-123");
  EXPECT_EQ(found.source, "HKEY_LOCAL_MACHINE\\Software\\ZYVO\\CredentialProtector\\ImageryToken");
  EXPECT_EQ(found.expiryType, VT_EMPTY);
  // Wider than the user's key, which is 0600 in a 0700 folder: users other than the owner may read
  // the machine key but not write it.
  EXPECT_EQ(ModeOf(profile_.Path("machine/credential-protector/machine.key")), 0644u);
  EXPECT_EQ(ModeOf(profile_.Path("machine/credential-protector")), 0755u);

  // A token that exists but does not open is reported as damaged, which keeps it apart from having
  // no token.
  EXPECT_EQ(Obtain(protector_.Get(), "another key").hr, CREDPROT_E_DAMAGED);
}

TEST_F(CredentialProtectorTest, ImageryTokenSettingThatIsNotProtectedOrEmptyIsNoToken) {
  // Storing an empty token succeeds, yet reading it counts as having none.
  ASSERT_EQ(zyvo::components::StoreImageryToken(kCredentialKey, ""), S_OK);
  EXPECT_EQ(Obtain(protector_.Get()).hr, CREDPROT_E_NO_IMAGERY_TOKEN);

  zyvo::RegKey settings = zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, std::u16string_view(kCredentialProtectorSettingsKey));
  // A readable string in the setting is not returned as a token; only a protected value counts.
  ASSERT_EQ(settings.WriteString(kImageryTokenValue, u"plain-token"), ERROR_SUCCESS);
  EXPECT_EQ(Obtain(protector_.Get()).hr, CREDPROT_E_NO_IMAGERY_TOKEN);
}

TEST_F(CredentialProtectorTest, ImageryTokenMachineKeyWritableByOthersIsRefused) {
  ASSERT_EQ(zyvo::components::StoreImageryToken(kCredentialKey, "imagery-token-123"), S_OK);
  // 0666 adds write permission for group and others to the accepted 0644, and that alone must lead
  // to refusal.
  chmod(profile_.Path("machine/credential-protector/machine.key").c_str(), 0666);
  EXPECT_EQ(Obtain(protector_.Get()).hr, CREDPROT_E_UNSAFE_KEY);
}

}  // namespace
