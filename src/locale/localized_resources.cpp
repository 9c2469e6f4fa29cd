// Finding and loading the localized resource library of a module.
#include <string>

#include "ZYVOLocale.h"
#include "files/path_tests.h"
#include "locale/locale_state.h"
#include "runtime/utf.h"
#include "zyvo/modules.h"

namespace {

// Room for the longest path the system takes.
constexpr DWORD kPathCapacity = 4096;

// The full path of a loaded module, symbolic links resolved; the program's
// own for the program's handle. Empty when unknown.
std::string ModuleFilePath(HMODULE module) {
  char16_t path[kPathCapacity];
  const DWORD length = GetModuleFileName(module, path, kPathCapacity);
  return length == 0 || length == kPathCapacity ? std::string() : zyvo::Utf16ToUtf8({path, length});
}

// "libMivoraFileHelper.so" -> "ResMivoraFileHelper.so"; "mivora" -> "Resmivora.so".
std::string ResourceLibraryName(const std::string& modulePath) {
  std::string file = modulePath.substr(modulePath.rfind('/') + 1);
  const bool isLibrary = file.size() > 3 && file.ends_with(".so");
  if (!isLibrary) return "Res" + file + ".so";
  if (file.starts_with("lib")) file.erase(0, 3);
  return "Res" + file;
}

// The library at path, when a file is there and loads.
HMODULE LoadIfThere(const std::string& path) {
  return zyvo::files::IsFile(path) ? LoadLibrary(zyvo::Utf8ToUtf16(path).c_str()) : nullptr;
}

}  // namespace

namespace ZYVOLocale {

HMODULE LoadLocalizedResFromFile(const char16_t* fileName) {
  mivora::locale::InitUserLocale();
  if (!fileName) return nullptr;
  if (IsRightToLeftLanguage() && !IsRightToLeftUI()) return nullptr;  // the built-in English resources then
  if (GetUILocale() == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) return nullptr;
  const mivora::locale::UiLanguageState& ui = mivora::locale::UiState();
  const std::string name = zyvo::Utf16ToUtf8(fileName);
  if (!ui.uiLangCountryFolder.empty())
    if (HMODULE loaded = LoadIfThere(ui.uiLangCountryFolder + "/" + name)) return loaded;
  return ui.uiLangFolder.empty() ? nullptr : LoadIfThere(ui.uiLangFolder + "/" + name);
}

HMODULE LoadLocalizedRes(HMODULE module) {
  if (!module) return nullptr;
  const std::string path = ModuleFilePath(module);
  if (path.empty()) return nullptr;
  return LoadLocalizedResFromFile(zyvo::Utf8ToUtf16(ResourceLibraryName(path)).c_str());
}

}  // namespace ZYVOLocale
