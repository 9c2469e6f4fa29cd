// The copy of a help file for the UI language, and the help viewers.
#include <cctype>
#include <string>

#include "ZYVOLocale.h"
#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "runtime/utf.h"
#include "shell/help_viewers.h"

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The path of the file in folder, its name compared without regard to case
// (help references are written for file systems that ignore case: "App" with
// the default ".CHM" names App.chm); empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& file) {
  if (zyvo::files::IsFile(Joined(folder, file))) return Joined(folder, file);
  for (const std::string& name : zyvo::files::FolderEntryNames(folder))
    if (SameIgnoringCase(name, file)) return Joined(folder, name);
  return {};
}

// A path's folder part and last step, as "/a/b.chm" is "/a" and "b.chm"; a
// bare name has no folder part.
struct PathParts {
  std::string folder;
  std::string file;
};
PathParts SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// "App.chm" and "a." have an extension; "App" and ".hidden" do not.
bool HasExtension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot != std::string::npos && dot != 0 && file != "..";
}

// The suffix starts at the last "::" (a topic), or else at the last ">" (a window).
std::size_t SuffixStart(const std::u16string& reference) {
  const std::size_t topic = reference.rfind(u"::");
  return topic != std::u16string::npos ? topic : reference.rfind(u'>');
}

std::string DefaultHelpFolder() { return Joined(zyvo::folders::CommonFiles(), "Mivora/help"); }

std::string FindLocalizedCopy(const std::string& folder, const std::string& file) {
  const std::string language = zyvo::Utf16ToUtf8(ZYVOLocale::GetUILangIDString());
  const std::string country = zyvo::Utf16ToUtf8(ZYVOLocale::GetUICountryIDString());
  if (!language.empty() && !country.empty())
    if (std::string path = FindInFolder(Joined(folder, language + "-" + country), file); !path.empty()) return path;
  if (!language.empty())
    if (std::string path = FindInFolder(Joined(folder, language), file); !path.empty()) return path;
  return FindInFolder(folder, file);
}

}  // namespace

namespace ZYVOLocale {

const char16_t* GetLocaleHelpFile(const char16_t* helpFile, std::u16string& result, const char16_t* defaultExtension) {
  result.clear();
  if (!helpFile || !*helpFile || zyvo::files::IsFolder(zyvo::Utf16ToUtf8(helpFile))) return result.c_str();
  std::u16string reference = helpFile;
  std::u16string suffix;
  if (const std::size_t start = SuffixStart(reference); start != std::u16string::npos) {
    suffix = reference.substr(start);
    reference.resize(start);
  }
  PathParts path = SplitPath(zyvo::Utf16ToUtf8(reference));
  if (!HasExtension(path.file) && defaultExtension) path.file += zyvo::Utf16ToUtf8(defaultExtension);
  if (path.folder.empty()) path.folder = DefaultHelpFolder();
  result = zyvo::Utf8ToUtf16(FindLocalizedCopy(path.folder, path.file)) + suffix;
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
