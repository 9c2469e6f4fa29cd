#include "shellint/kml_file_association.h"

#include <optional>

#include "folders/known_folders.h"
#include "process/start_program.h"
#include "registry/reg_key.h"
#include "zyvo/clock.h"
#include "zyvo/family_programs.h"
#include "zyvo/guarded_call.h"

namespace mivora::shellint {
namespace {

// The default value is read into room for this many characters, terminator
// included; a longer value does not fit and so is not the family's.
constexpr std::size_t kValueCapacity = 259;
// How long the file handler is given to do its work.
constexpr DWORD kHandlerWorkMilliseconds = 1000;

// The key's default value as the string it holds up to its terminator, when
// it is a string that fits the room read.
std::optional<std::u16string> DefaultString(const zyvo::RegKey& key) {
  const std::optional<zyvo::RegValue> value = key.Read(u"");
  if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
  if (value->data.size() > kValueCapacity * sizeof(char16_t)) return std::nullopt;
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// The file handler is started directly with its switch as its one argument
// (the switch's leading blank in a parameter text is only the separator), not
// through the desktop's opener; its result is not looked at.
HRESULT AskFileHandler(const char* option) {
  const std::string commonFiles = zyvo::folders::CommonFiles();
  if (commonFiles.empty()) return S_FALSE;
  zyvo::process::StartProgram(commonFiles + zyvo::family::kFileHandlerProgram, {option});
  Sleep(kHandlerWorkMilliseconds);
  return S_OK;
}

}  // namespace

HRESULT CKMLFileAssociation::IsRegistered(VARIANT_BOOL* bRegistered) {
  if (!bRegistered) return E_POINTER;
  *bRegistered = VARIANT_FALSE;
  return zyvo::GuardedCall([&] {
    const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(zyvo::family::kKmlExtensionKey));
    if (!key) return S_OK;
    const std::optional<std::u16string> fileClass = DefaultString(key);
    if (fileClass && !fileClass->empty() && zyvo::family::IsKmlFileClass(*fileClass)) *bRegistered = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT CKMLFileAssociation::Register() {
  return zyvo::GuardedCall([] { return AskFileHandler(zyvo::family::kRegisterKmlSwitch); });
}

HRESULT CKMLFileAssociation::Unregister() {
  return zyvo::GuardedCall([] { return AskFileHandler(zyvo::family::kUnregisterKmlSwitch); });
}

}  // namespace mivora::shellint
