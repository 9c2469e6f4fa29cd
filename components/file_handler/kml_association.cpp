/*
 * Makes a program the user's handler for KML files in two places, the registry's user hive and the
 * desktop's default applications, and undoes both. RegisterKml saves the earlier choices before it
 * changes anything. UnregisterKml reads them back and deletes the saved copy only when both sides
 * succeeded, so a failed attempt can be repeated. A failure on one side does not keep the other
 * from being tried.
 */
#include "kml_association.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>

#include "files/replace_file.h"
#include "folders/known_folders.h"
#include "mime_apps_list.h"
#include "process/start_program.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "shell/desktop_entry.h"
#include "zyvo/family_programs.h"

namespace zyvo::filehandler {
namespace {

constexpr char16_t kHandlerKey[] = u"Software\\ZYVO\\Mivora File Handler";
constexpr char16_t kBeforeKey[] = u"Software\\ZYVO\\Mivora File Handler\\KmlBefore";
constexpr char16_t kBeforeClass[] = u"Class";
constexpr char16_t kBeforeDesktop[] = u"DesktopDefault";
constexpr char16_t kClassesKey[] = u"Software\\Classes";

std::optional<std::u16string> CurrentClass() {
  // The key's unnamed default value holds the class name; a missing key gives nothing.
  const RegKey key = RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(family::kKmlExtensionKey));
  return key ? key.ReadString(u"") : std::nullopt;
}

bool ClassIsOurs(const std::optional<std::u16string>& fileClass) {
  return fileClass && family::IsKmlFileClass(*fileClass);
}

bool DesktopIsOurs(const std::optional<std::string>& entry) {
  return entry && FirstDesktopFile(*entry) == kDesktopFileName;
}

std::string DesktopFilePath() { return folders::UserData() + "/applications/" + kDesktopFileName; }

// "program" "%1", the open command of the user hive's class.
std::u16string OpenCommand(const std::string& program) { return Utf8ToUtf16("\"" + program + "\" \"%1\""); }

// Keeps what the association is before the family's first registration.
bool KeepWhatWasBefore() {
  // The key's existence alone counts, even with no values in it, so registering again leaves the
  // first record untouched.
  if (RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kBeforeKey))) return true;
  const std::optional<std::u16string> fileClass = CurrentClass();
  const std::optional<std::string> desktop = UserDefaultEntry(family::kKmlMimeType);
  RegKey before = RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kBeforeKey));
  if (!before) return false;
  // A class that is already the family's is not recorded, or unregistering would put the family's
  // own class back. The desktop entry below follows the same rule.
  if (fileClass && !ClassIsOurs(fileClass) && before.WriteString(kBeforeClass, *fileClass) != ERROR_SUCCESS)
    return false;
  if (desktop && !DesktopIsOurs(desktop) && before.WriteString(kBeforeDesktop, Utf8ToUtf16(*desktop)) != ERROR_SUCCESS)
    return false;
  return true;
}

bool WriteDesktopFile(const std::string& program) {
  const std::string folder = folders::UserData() + "/applications";
  if (!folders::EnsureFolder(folder, 0755)) return false;
  return files::ReplaceFile(DesktopFilePath(), DesktopEntry(program));
}

bool RegisterDesktop(const std::string& program) {
  // A line break in the path would end the Exec line early and turn the rest into lines of their
  // own. The desktop file is written before xdg-mime is told to use its name.
  if (program.find('\n') != std::string::npos || !WriteDesktopFile(program)) return false;
  const std::optional<int> exit =
      process::RunProgram("xdg-mime", {"default", kDesktopFileName, family::kKmlMimeType});
  // An empty optional also differs from 0, so a run that gave no exit code counts as a failure.
  if (exit != 0) std::cerr << "MivoraFileHandler: xdg-mime could not make the handler the KML default\n";
  return exit == 0;
}

bool RegisterClass(const std::string& program) {
  const std::u16string classKey = std::u16string(kClassesKey) + u"\\" + family::kKmlFileClass;
  RegKey fileClass = RegKey::Create(HKEY_CURRENT_USER, classKey);
  RegKey command = RegKey::Create(HKEY_CURRENT_USER, classKey + u"\\shell\\open\\command");
  RegKey extension = RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(family::kKmlExtensionKey));
  // && works from left to right, so the extension names the class only after the class has its
  // open command. A failed step skips those after it.
  return fileClass && command && extension && fileClass.WriteString(u"", u"KML file") == ERROR_SUCCESS &&
         command.WriteString(u"", OpenCommand(program)) == ERROR_SUCCESS &&
         extension.WriteString(u"", family::kKmlFileClass) == ERROR_SUCCESS;
}

bool UnregisterDesktop(const RegKey& before) {
  bool done = true;
  if (DesktopIsOurs(UserDefaultEntry(family::kKmlMimeType))) {
    std::optional<std::string> entry;
    // entry stays empty when nothing was kept, which makes RestoreUserDefaultEntry remove the line
    // instead of rewriting it.
    if (const auto kept = before ? before.ReadString(kBeforeDesktop) : std::nullopt) entry = Utf16ToUtf8(*kept);
    done = RestoreUserDefaultEntry(family::kKmlMimeType, entry);
  }
  // A file that is already gone counts as done, so a repeated unregistration can succeed.
  if (std::remove(DesktopFilePath().c_str()) != 0 && errno != ENOENT) done = false;
  return done;
}

bool UnregisterClass(const RegKey& before) {
  bool done = true;
  if (ClassIsOurs(CurrentClass())) {
    RegKey extension = RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(family::kKmlExtensionKey), KEY_ALL_ACCESS);
    const std::optional<std::u16string> kept = before ? before.ReadString(kBeforeClass) : std::nullopt;
    // With an earlier class kept, the default value is rewritten; without one it is deleted, as
    // there was none to return to.
    done = kept ? extension.WriteString(u"", *kept) == ERROR_SUCCESS : extension.DeleteValue(u"") == ERROR_SUCCESS;
    // A key that only held the family's class goes with it.
    if (done && !kept && extension.Values().empty() && extension.SubkeyNames().empty())
      RegDeleteKey(HKEY_CURRENT_USER, family::kKmlExtensionKey);
  }
  const std::u16string classKey = std::u16string(kClassesKey) + u"\\" + family::kKmlFileClass;
  const LONG removed = RegDeleteTree(HKEY_CURRENT_USER, classKey.c_str());
  // A class key that was not there counts as removed, for the same reason as the desktop file.
  return done && (removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND);
}

}  // namespace

// NoDisplay keeps the handler out of the menus while it can still be the default for its MIME
// type. The desktop replaces %f with the path of the one file to open, so it stands outside the
// quoted program argument.
std::string DesktopEntry(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Mivora File Handler\n"
         "Comment=Opens KML files in the installed Mivora application\n"
         "Exec=" + shell::ExecArgument(program) + " %f\n"
         "MimeType=" + std::string(family::kKmlMimeType) + ";\n"
         "NoDisplay=true\n"
         "Terminal=false\n";
}

bool RegisterKml(const std::string& program) {
  if (!KeepWhatWasBefore()) return false;
  const bool desktop = RegisterDesktop(program);
  // RegisterClass comes first in the expression so that it runs even when desktop is false.
  return RegisterClass(program) && desktop;
}

bool UnregisterKml() {
  // The key is empty when nothing was kept; both sides test it before reading from it.
  const RegKey before = RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kBeforeKey));
  const bool desktop = UnregisterDesktop(before);
  const bool fileClass = UnregisterClass(before);
  if (desktop && fileClass) {
    RegDeleteTree(HKEY_CURRENT_USER, kBeforeKey);
    // The handler's key goes too when nothing else of the handler is in it.
    const RegKey handler = RegKey::Open(HKEY_CURRENT_USER, std::u16string_view(kHandlerKey));
    if (handler && handler.Values().empty() && handler.SubkeyNames().empty())
      RegDeleteKey(HKEY_CURRENT_USER, kHandlerKey);
  }
  return desktop && fileClass;
}

}  // namespace zyvo::filehandler
