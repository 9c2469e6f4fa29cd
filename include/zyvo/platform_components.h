// The platform components of the product family (libzyvocomponents): the
// credential protector and the installed product enumerator. Every program of
// the family uses them the same way: CoCreateInstance with the class
// identifier below (any class context that includes CLSCTX_INPROC_SERVER),
// OleRun, then the one interface. `mivora register [--user]` registers the
// library, ProgIDs "Zyvo.CredentialProtector.1" and
// "Zyvo.InstalledProductEnumerator.1".
//
// Objects are apartment-threaded: use an object on the thread that made it.
// Strings are BSTRs; every [out] string or variant belongs to the caller, who
// frees it (SysFreeString, VariantClear), also after a failure (it is then null
// or VT_EMPTY). Objects do not aggregate (CLASS_E_NOAGGREGATION).
#pragma once

#include <optional>
#include <string_view>

#include "zyvo/automation.h"
#include "zyvo/types.h"

// ---------------------------------------------------------------- credential protector
//
// Protect encrypts the text, as UTF-8, with XChaCha20-Poly1305 (libsodium's
// IETF construction) under the user's master key, with the credentialKey's
// UTF-8 bytes as additional data. The protected value is a VT_ARRAY | VT_UI1
// variant holding a one-dimensional byte array: a 24-byte nonce, the cipher
// text (as long as the UTF-8 text), a 16-byte tag. Such a value is what the
// registry stores, as REG_BINARY. Unprotect gives the text back only for the
// same user's key, the same credentialKey and every byte unchanged.
//
// The user's master key: 32 random bytes in
// $XDG_DATA_HOME/zyvo/credential-protector/master.key (file mode 0600, folder
// mode 0700), made by the first Protect. Protect and Unprotect refuse, and
// never replace, a key folder or key file that is a symbolic link, belongs to
// another user, or is open to group or others in any way.
//
// The imagery service token is an administrator's setting of the machine:
// value "ImageryToken" (REG_BINARY) of
// HKEY_LOCAL_MACHINE\Software\ZYVO\CredentialProtector, protected like the
// values above but under the machine key instead of a user's, with the
// credentialKey the programs of the family use as additional data. The machine
// key is $ZYVO_MACHINE_ROOT/credential-protector/machine.key (32 bytes, mode
// 0644 in a folder of mode 0755): every user of the machine may read it, as
// every user may use the token, but it is kept out of the hive, so neither the
// hive file nor a copy of it shows the token. A machine key folder or file that
// is a symbolic link, belongs to neither root nor the caller, or can be written
// by group or others is refused.

// Failures of the credential protector, besides E_POINTER, E_INVALIDARG and
// E_OUTOFMEMORY.
// The key folder or key file is a symbolic link, belongs to another user or
// has too open a mode; nothing was read or written.
inline constexpr HRESULT CREDPROT_E_UNSAFE_KEY = MAKE_ZYVO_HRESULT(0x80040A01u);
// There is no key yet (Unprotect before any Protect, or no machine key).
inline constexpr HRESULT CREDPROT_E_NO_KEY = MAKE_ZYVO_HRESULT(0x80040A02u);
// The key file cannot be read or created, or does not hold exactly 32 bytes.
inline constexpr HRESULT CREDPROT_E_KEY_UNREADABLE = MAKE_ZYVO_HRESULT(0x80040A03u);
// The protected value is not a byte array, is too short, was changed, or was
// made with another key or credentialKey.
inline constexpr HRESULT CREDPROT_E_DAMAGED = MAKE_ZYVO_HRESULT(0x80040A04u);
// The machine has no imagery token setting.
inline constexpr HRESULT CREDPROT_E_NO_IMAGERY_TOKEN = MAKE_ZYVO_HRESULT(0x80040A05u);

// {08D9ED8A-E6E7-41E5-9FE5-7A2A830E8AD8}
inline constexpr IID IID_ICredentialProtector = {0x08D9ED8A, 0xE6E7, 0x41E5,
                                                 {0x9F, 0xE5, 0x7A, 0x2A, 0x83, 0x0E, 0x8A, 0xD8}};
// {E02448F6-3478-4814-B3AE-EF4EA9822A2B}
inline constexpr CLSID CLSID_CredentialProtector = {0xE02448F6, 0x3478, 0x4814,
                                                    {0xB3, 0xAE, 0xEF, 0x4E, 0xA9, 0x82, 0x2A, 0x2B}};

struct ICredentialProtector : IUnknown {
  // The imagery service token in *token (never empty on success). *source is
  // where it came from (the setting's registry path); *expiry is VT_EMPTY, as
  // the setting carries no expiry. CREDPROT_E_NO_IMAGERY_TOKEN without a
  // setting; the other CREDPROT_E_* codes when it cannot be unprotected.
  virtual HRESULT ObtainImageryToken(BSTR credentialKey, BSTR* token, BSTR* source, VARIANT* expiry) = 0;
  // The protected form of plainText (null is the empty text) in *protectedValue.
  virtual HRESULT Protect(BSTR credentialKey, BSTR plainText, VARIANT* protectedValue) = 0;
  // The text that Protect was given, in *plainText (an empty text may come back
  // null). protectedValue stays the caller's.
  virtual HRESULT Unprotect(BSTR credentialKey, VARIANT protectedValue, BSTR* plainText) = 0;
};
template <>
struct InterfaceIdOf<ICredentialProtector> {
  static constexpr const IID& value = IID_ICredentialProtector;
};

// The imagery token setting, for the administrator's tools.
inline constexpr char16_t kCredentialProtectorSettingsKey[] = u"Software\\ZYVO\\CredentialProtector";
inline constexpr char16_t kImageryTokenValue[] = u"ImageryToken";

// ---------------------------------------------------------------- installed products
//
// What product installers write, in the machine hive, one key per installed
// product:
//   HKEY_LOCAL_MACHINE\Software\ZYVO\Products\<CODE>\<VERSION>
//     InstallDir (REG_SZ)   the installation folder
// CODE is the product code in decimal (0 to 2147483647); VERSION is the version
// text as the product names it ("10.0"). Several versions of one code may be
// installed side by side; each is one product. A key whose name is not such a
// code, or a version key without a string InstallDir, is not an installed
// product and is skipped.

// {D4EB6348-CB1C-4111-BADC-42F0C909B7A1}
inline constexpr IID IID_IInstalledProductEnumerator = {0xD4EB6348, 0xCB1C, 0x4111,
                                                        {0xBA, 0xDC, 0x42, 0xF0, 0xC9, 0x09, 0xB7, 0xA1}};
// {4FAD581B-FBA5-43D6-8124-70FD0E6D435A}
inline constexpr IID IID_IEnumInstalledProducts = {0x4FAD581B, 0xFBA5, 0x43D6,
                                                   {0x81, 0x24, 0x70, 0xFD, 0x0E, 0x6D, 0x43, 0x5A}};
// {F1B15C87-FD51-4679-9922-A3FA25155C4C}
inline constexpr CLSID CLSID_InstalledProductEnumerator = {0xF1B15C87, 0xFD51, 0x4679,
                                                           {0x99, 0x22, 0xA3, 0xFA, 0x25, 0x15, 0x5C, 0x4C}};

// The products as they were registered when EnumProducts was called, in
// ascending order of code, and of version within a code (dotted numbers
// compare part by part as numbers, so 9.3 comes before 10.0).
struct IEnumInstalledProducts : IUnknown {
  // Back to the first product. S_OK.
  virtual HRESULT Reset() = 0;
  // S_OK with the next product's code, version and installation folder;
  // S_FALSE past the last one (*code 0, both strings null). E_POINTER when an
  // out pointer is null.
  virtual HRESULT Next(LONG* code, BSTR* version, BSTR* installFolder) = 0;
};
template <>
struct InterfaceIdOf<IEnumInstalledProducts> {
  static constexpr const IID& value = IID_IEnumInstalledProducts;
};

struct IInstalledProductEnumerator : IUnknown {
  // A new enumerator over the registered products (none is not a failure).
  // A registry that cannot be read gives its error as HRESULT_FROM_WIN32.
  virtual HRESULT EnumProducts(IEnumInstalledProducts** products) = 0;
};
template <>
struct InterfaceIdOf<IInstalledProductEnumerator> {
  static constexpr const IID& value = IID_IInstalledProductEnumerator;
};

inline constexpr char16_t kInstalledProductsKey[] = u"Software\\ZYVO\\Products";

// The product code a CODE key's name stands for: decimal digits only, leading
// zeros allowed ("007" is 7), at most 2147483647. Nothing for any other name.
inline std::optional<LONG> ProductCodeOfKeyName(std::u16string_view name) {
  if (name.empty() || name.size() > 10) return std::nullopt;
  long long value = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value > 0x7FFFFFFF) return std::nullopt;
  return static_cast<LONG>(value);
}
inline constexpr char16_t kInstallDirValue[] = u"InstallDir";
