// Finding and loading the localized resource library of a module.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ZYVOLocale.h"
#include "locale/locale_state.h"
#include "runtime/utf.h"

namespace {

// The full path of a loaded module (a dlopen handle), symbolic links
// resolved; the program's own for the program's handle. Empty when unknown.
std::string ModuleFilePath(HMODULE module) {
  link_map* map = nullptr;
  if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
  const std::string name = map->l_name && *map->l_name ? map->l_name : "/proc/self/exe";
  char resolved[PATH_MAX];
  return realpath(name.c_str(), resolved) ? resolved : std::string();
}

// "libMivoraFileHelper.so" -> "ResMivoraFileHelper.so"; "mivora" -> "Resmivora.so".
std::string ResourceLibraryName(const std::string& modulePath) {
  std::string file = std::filesystem::path(modulePath).filename().string();
  const bool isLibrary = file.size() > 3 && file.ends_with(".so");
  if (!isLibrary) return "Res" + file + ".so";
  if (file.starts_with("lib")) file.erase(0, 3);
  return "Res" + file;
}

bool Exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

HMODULE Load(const std::string& path) { return reinterpret_cast<HMODULE>(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)); }

}  // namespace

namespace ZYVOLocale {

HMODULE LoadLocalizedResFromFile(const char16_t* fileName) {
  mivora::locale::InitUserLocale();
  if (!fileName) return nullptr;
  if (IsRightToLeftLanguage() && !IsRightToLeftUI()) return nullptr;  // the built-in English resources then
  if (GetUILocale() == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) return nullptr;
  const mivora::locale::UiLanguageState& ui = mivora::locale::UiState();
  const std::string name = zyvo::Utf16ToUtf8(fileName);
  if (!ui.uiLangCountryFolder.empty()) {
    const std::string path = ui.uiLangCountryFolder + "/" + name;
    if (Exists(path))
      if (HMODULE loaded = Load(path)) return loaded;
  }
  if (ui.uiLangFolder.empty()) return nullptr;
  const std::string path = ui.uiLangFolder + "/" + name;
  return Exists(path) ? Load(path) : nullptr;
}

HMODULE LoadLocalizedRes(HMODULE module) {
  if (!module) return nullptr;
  const std::string path = ModuleFilePath(module);
  if (path.empty()) return nullptr;
  return LoadLocalizedResFromFile(zyvo::Utf8ToUtf16(ResourceLibraryName(path)).c_str());
}

}  // namespace ZYVOLocale
