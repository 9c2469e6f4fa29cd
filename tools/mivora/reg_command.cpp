// mivora reg: reading and writing the registry from a shell.
#include <cctype>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "common/cli.h"
#include "registry/reg_key.h"
#include "registry/reg_path.h"
#include "runtime/utf.h"

namespace mivora {
namespace {

constexpr char kUsage[] =
    "usage: mivora reg query KEY [VALUE]     show the key's values, or one of them\n"
    "       mivora reg set KEY NAME TYPE DATA  set a value, creating missing keys\n"
    "       mivora reg delete KEY [NAME]       delete a value, or the key and all below it\n"
    "       mivora reg keys KEY                list the key's subkeys\n"
    "\n"
    "KEY is ROOT\\PATH with ROOT one of HKCU, HKLM, HKCR (or HKEY_CURRENT_USER,\n"
    "HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT). NAME \"(Default)\" or \"\" is the key's\n"
    "unnamed value. TYPE is REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_QWORD or REG_BINARY;\n"
    "DWORD and QWORD data in decimal or 0x hexadecimal, binary data as hex digits.\n"
    "Values are shown as NAME  TYPE  DATA.\n";

// Stands for the unnamed value in both directions: PrintValue shows it for an empty name and
// ValueName turns it back into one. A value whose real name is "(Default)" can therefore not be
// addressed by this command.
constexpr char kDefaultName[] = "(Default)";

// Read both ways: FormatType looks up the name of a number, ParseType the number of a name.
// REG_NONE is here for display only, since ParseType refuses it.
constexpr NamedValue<DWORD> kTypeNames[] = {
    {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ}, {"REG_DWORD", REG_DWORD},
    {"REG_QWORD", REG_QWORD}, {"REG_BINARY", REG_BINARY},       {"REG_NONE", REG_NONE},
};

// Throws instead of returning an error, so the handlers get past this call only with a valid root
// and a path that may still be empty.
zyvo::RegistryPath ParseKey(const std::string& text) {
  auto path = zyvo::ParseRegistryPath(text);
  if (!path) throw UsageError("\"" + text + "\" does not start with HKCU, HKLM or HKCR");
  return *path;
}

// Nothing for a name that is not UTF-8: it would meet every other such name.
std::optional<std::u16string> ValueName(const std::string& text) {
  if (text == kDefaultName) return std::u16string();
  return zyvo::Utf8ToUtf16Exactly(text);
}

// The registry calls report plain Win32 codes, while ReportFailure takes an HRESULT, so every
// registry error of this command is converted here.
int Failed(const std::string& what, LONG error) { return ReportFailure(what, HRESULT_FROM_WIN32(error)); }

// A type missing from the table is still shown, by its number: type 7 prints as REG_TYPE_7.
// ParseType does not accept that form back.
std::string FormatType(DWORD type) {
  if (const char* name = NameOf(kTypeNames, type)) return name;
  return "REG_TYPE_" + std::to_string(type);
}

std::string Hex(const std::vector<BYTE>& data) {
  std::string text;
  // Two digits and the terminating zero that snprintf adds.
  char byte[3];
  for (BYTE b : data) {
    std::snprintf(byte, sizeof byte, "%02X", b);
    text += byte;
  }
  return text;
}

// Builds the number from the last byte down, because the registry keeps it with the lowest byte
// first: 10 27 00 00 becomes 0x00002710. The caller must have checked that data holds
// sizeof(Number) bytes, as the loop indexes it without looking at its size.
template <typename Number>
std::string HexNumber(const std::vector<BYTE>& data) {
  Number number = 0;
  for (std::size_t i = sizeof(Number); i-- > 0;) number = static_cast<Number>((number << 8) | data[i]);
  char text[24];
  // The width is two digits per byte, so a DWORD shows 8 digits and a QWORD 16, leading zeros
  // included.
  std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(sizeof(Number) * 2),
                static_cast<unsigned long long>(number));
  return text;
}

// Never fails on odd content: a DWORD or QWORD whose data has the wrong size leaves the switch and
// is dumped as plain hex bytes, like binary data and unlisted types.
std::string FormatData(const zyvo::RegValue& value) {
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      // Stored strings are bytes of any count. The division drops an odd last byte, which keeps
      // the index 2 * i + 1 below within the data.
      std::u16string text(value.data.size() / 2, u'\0');
      for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
      // Cuts at the first null, the terminator that Set stores as well. Without one, find gives
      // npos and substr keeps the whole text.
      return zyvo::Utf16ToUtf8(text.substr(0, text.find(u'\0')));
    }
    case REG_DWORD:
      if (value.data.size() == 4) return HexNumber<DWORD>(value.data);
      break;
    case REG_QWORD:
      if (value.data.size() == 8) return HexNumber<ULONGLONG>(value.data);
      break;
  }
  return Hex(value.data);
}

void PrintValue(const zyvo::RegValue& value) {
  const std::string name = value.name.empty() ? kDefaultName : zyvo::Utf16ToUtf8(value.name);
  std::cout << name << "  " << FormatType(value.type) << "  " << FormatData(value) << "\n";
}

DWORD ParseType(const std::string& text) {
  std::string upper = text;
  // Type names are matched without regard to case, so reg_sz works too. The cast to unsigned char
  // is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::optional<DWORD> type = ValueNamed(kTypeNames, upper);
  if (type && *type != REG_NONE) return *type;
  throw UsageError("unknown value type \"" + text + "\"");
}

// Accepts decimal or 0x hexadecimal digits up to max and nothing else: a sign, a space or a
// trailing letter throws UsageError.
ULONGLONG ParseNumber(const std::string& text, ULONGLONG max) {
  // More than two characters are required, so a bare "0x" counts as decimal and is refused at its
  // x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  const int base = hex ? 16 : 10;
  ULONGLONG number = 0;
  for (char c : digits) {
    const int digit = std::isdigit(static_cast<unsigned char>(c))     ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                        : -1;
    // Tests before multiplying, so number never wraps. With max 4294967295 and 429496729 read so
    // far, a next digit 5 passes, since (max - 5) / 10 is 429496729, while a 6 gives 429496728 and
    // is refused.
    if (digit < 0 || number > (max - digit) / base) throw UsageError("\"" + text + "\" is not a number that fits");
    number = number * base + digit;
  }
  // Only an empty argument gets here without digits; the loop did not run for it, and it would
  // otherwise count as 0.
  if (digits.empty()) throw UsageError("\"" + text + "\" is not a number");
  return number;
}

// Takes the digits in pairs, in the order typed: "0aFF" gives the bytes 0A and FF. An empty text
// gives empty data, which is a valid binary value.
std::vector<BYTE> ParseHexBytes(const std::string& text) {
  if (text.size() % 2) throw UsageError("binary data needs two hex digits per byte");
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // Both characters are checked first because stoi alone would take a pair such as "+1" or " 1",
    // and would stop quietly after the first digit of "1g".
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      throw UsageError("\"" + text + "\" is not hex digits");
    bytes.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The counterpart of HexNumber: takes off the lowest byte first, so 10000 as a DWORD becomes 10 27
// 00 00. Number only sets how many bytes are written; ParseData has already bounded the value to
// that size.
template <typename Number>
std::vector<BYTE> LittleEndian(ULONGLONG number) {
  std::vector<BYTE> bytes(sizeof(Number));
  for (BYTE& b : bytes) {
    b = static_cast<BYTE>(number & 0xFF);
    number >>= 8;
  }
  return bytes;
}

std::vector<BYTE> ParseData(DWORD type, const std::string& text) {
  switch (type) {
    case REG_DWORD:
      return LittleEndian<DWORD>(ParseNumber(text, std::numeric_limits<DWORD>::max()));
    case REG_QWORD:
      return LittleEndian<ULONGLONG>(ParseNumber(text, std::numeric_limits<ULONGLONG>::max()));
    case REG_BINARY:
      return ParseHexBytes(text);
    // ParseType lets through five types, so only REG_SZ and REG_EXPAND_SZ arrive here. The
    // terminating null is part of the stored data: "A" becomes 41 00 00 00.
    default: {
      std::vector<BYTE> bytes;
      for (char16_t unit : zyvo::Utf8ToUtf16(text) + u'\0') {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
      }
      return bytes;
    }
  }
}

// The word "query" is itself positional 0, so two words mean the whole key and three mean one
// value; the other handlers count the same way.
int Query(const Args& args) {
  args.ExpectPositional(2, 3);
  const std::string& keyText = args.Positional(1, "KEY");
  const zyvo::RegistryPath path = ParseKey(keyText);
  const zyvo::RegKey key = zyvo::RegKey::Open(path.root, path.subKey, KEY_READ);
  if (!key) return Failed("opening key " + keyText, key.error());
  if (args.positional().size() == 3) {
    const std::string& name = args.positional()[2];
    const std::string what = "reading value " + name + " of " + keyText;
    const auto valueName = ValueName(name);
    if (!valueName) return Failed(what, ERROR_INVALID_PARAMETER);
    const auto value = key.Read(*valueName);
    if (!value) return Failed(what, key.error());
    PrintValue(*value);
    return kExitOk;
  }
  const std::vector<zyvo::RegValue> values = key.Values();
  // An empty list is also the proper answer for a key without values, so only the key's error
  // tells that apart from a failed listing. It is checked before anything is printed.
  if (key.error() != ERROR_SUCCESS) return Failed("listing the values of " + keyText, key.error());
  for (const zyvo::RegValue& value : values) PrintValue(value);
  return kExitOk;
}

// Key, type, data and name are all checked before Create runs, so a mistyped argument does not
// leave a newly created empty key behind.
int Set(const Args& args) {
  args.ExpectPositional(5, 5);
  const std::string& keyText = args.Positional(1, "KEY");
  const zyvo::RegistryPath path = ParseKey(keyText);
  const std::string& name = args.Positional(2, "NAME");
  const DWORD type = ParseType(args.Positional(3, "TYPE"));
  const std::vector<BYTE> data = ParseData(type, args.Positional(4, "DATA"));
  const std::string what = "writing value " + name + " of " + keyText;
  const auto valueName = ValueName(name);
  if (!valueName) return Failed(what, ERROR_INVALID_PARAMETER);
  zyvo::RegKey key = zyvo::RegKey::Create(path.root, path.subKey, KEY_WRITE);
  if (!key) return Failed("creating key " + keyText, key.error());
  if (key.Write(*valueName, type, data) != ERROR_SUCCESS) return Failed(what, key.error());
  return kExitOk;
}

// With a name it deletes that one value and needs only KEY_SET_VALUE access; without one it
// deletes the key with everything below it.
int Delete(const Args& args) {
  args.ExpectPositional(2, 3);
  const std::string& keyText = args.Positional(1, "KEY");
  const zyvo::RegistryPath path = ParseKey(keyText);
  if (args.positional().size() == 3) {
    const std::string& name = args.positional()[2];
    const std::string what = "deleting value " + name + " of " + keyText;
    const auto valueName = ValueName(name);
    if (!valueName) return Failed(what, ERROR_INVALID_PARAMETER);
    zyvo::RegKey key = zyvo::RegKey::Open(path.root, path.subKey, KEY_SET_VALUE);
    if (!key) return Failed("opening key " + keyText, key.error());
    if (key.DeleteValue(*valueName) != ERROR_SUCCESS) return Failed(what, key.error());
    return kExitOk;
  }
  // A path that is only a root has no subkey to name, and RegDeleteTree must not be let loose on
  // the root's whole content.
  if (path.subKey.empty()) throw UsageError("a root key cannot be deleted");
  // The exact conversion matters most here: a key name that is not valid UTF-8 is refused rather
  // than altered into one that could match another key's tree.
  const auto subKey = zyvo::Utf8ToUtf16Exactly(path.subKey);
  const LONG error = subKey ? RegDeleteTree(path.root, subKey->c_str()) : ERROR_INVALID_PARAMETER;
  return error == ERROR_SUCCESS ? kExitOk : Failed("deleting key " + keyText, error);
}

int Keys(const Args& args) {
  args.ExpectPositional(2, 2);
  const std::string& keyText = args.Positional(1, "KEY");
  const zyvo::RegistryPath path = ParseKey(keyText);
  const zyvo::RegKey key = zyvo::RegKey::Open(path.root, path.subKey, KEY_READ);
  if (!key) return Failed("opening key " + keyText, key.error());
  const std::vector<std::u16string> names = key.SubkeyNames();
  // As in Query, an empty list is a valid result and only the error shows a failure.
  if (key.error() != ERROR_SUCCESS) return Failed("listing the subkeys of " + keyText, key.error());
  for (const std::u16string& name : names) std::cout << zyvo::Utf16ToUtf8(name) << "\n";
  return kExitOk;
}

// Picks the handler by the first word and passes on the same Args, so each handler finds KEY at
// position 1. Usage errors leave as exceptions; registry failures come back as exit codes.
int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  const std::string& action = args.Positional(0, "what to do (query, set, delete or keys)");
  if (action == "query") return Query(args);
  if (action == "set") return Set(args);
  if (action == "delete") return Delete(args);
  if (action == "keys") return Keys(args);
  throw UsageError("unknown reg command \"" + action + "\"");
}

}  // namespace

const Command kRegCommand = {"reg", kUsage, "read and write the registry", Run};

}  // namespace mivora
