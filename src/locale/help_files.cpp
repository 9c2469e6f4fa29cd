// The copy of a help file for the UI language, and the help viewers.
#include <cctype>
#include <filesystem>
#include <string>

#include "ZYVOLocale.h"
#include "folders/known_folders.h"
#include "runtime/utf.h"
#include "shell/help_viewers.h"

namespace {

namespace fs = std::filesystem;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The path of the file in folder, its name compared without regard to case
// (help references are written for file systems that ignore case: "App" with
// the default ".CHM" names App.chm); empty when there is none.
std::string FindInFolder(const fs::path& folder, const fs::path& file) {
  std::error_code error;
  if (fs::exists(folder / file, error)) return (folder / file).string();
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (SameIgnoringCase(it->path().filename().string(), file.string())) return it->path().string();
  return {};
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The suffix starts at the last "::" (a topic), or else at the last ">" (a window).
std::size_t SuffixStart(const std::u16string& reference) {
  const std::size_t topic = reference.rfind(u"::");
  return topic != std::u16string::npos ? topic : reference.rfind(u'>');
}

fs::path DefaultHelpFolder() { return fs::path(zyvo::folders::CommonFiles()) / "Mivora" / "help"; }

std::string FindLocalizedCopy(const fs::path& folder, const fs::path& file) {
  const std::string language = zyvo::Utf16ToUtf8(ZYVOLocale::GetUILangIDString());
  const std::string country = zyvo::Utf16ToUtf8(ZYVOLocale::GetUICountryIDString());
  if (!language.empty() && !country.empty())
    if (std::string path = FindInFolder(folder / (language + "-" + country), file); !path.empty()) return path;
  if (!language.empty())
    if (std::string path = FindInFolder(folder / language, file); !path.empty()) return path;
  return FindInFolder(folder, file);
}

}  // namespace

namespace ZYVOLocale {

const char16_t* GetLocaleHelpFile(const char16_t* helpFile, std::u16string& result, const char16_t* defaultExtension) {
  result.clear();
  if (!helpFile || !*helpFile || IsFolder(zyvo::Utf16ToUtf8(helpFile))) return result.c_str();
  std::u16string reference = helpFile;
  std::u16string suffix;
  if (const std::size_t start = SuffixStart(reference); start != std::u16string::npos) {
    suffix = reference.substr(start);
    reference.resize(start);
  }
  const fs::path path(zyvo::Utf16ToUtf8(reference));
  fs::path file = path.filename();
  if (!file.has_extension() && defaultExtension) file += zyvo::Utf16ToUtf8(defaultExtension);
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = DefaultHelpFolder();
  result = zyvo::Utf8ToUtf16(FindLocalizedCopy(folder, file)) + suffix;
  return result.c_str();
}

BOOL ZYVO_WinHelp(HWND window, const char16_t* helpFile, UINT command, std::uintptr_t data) {
  std::u16string localized;
  if (helpFile && *helpFile) helpFile = GetLocaleHelpFile(helpFile, localized, u".HLP");
  return zyvo::shell::WinHelp(window, helpFile, command, data);
}

HWND ZYVO_HtmlHelp(HWND window, const char16_t* helpFile, UINT command, std::uintptr_t data) {
  std::u16string localized;
  if (helpFile && *helpFile) helpFile = GetLocaleHelpFile(helpFile, localized, u".CHM");
  return zyvo::shell::HtmlHelp(window, helpFile, command, data);
}

}  // namespace ZYVOLocale
