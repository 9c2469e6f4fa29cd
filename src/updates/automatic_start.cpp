/*
 * Writes and removes the two records that start a program at sign-in, a Run value and a desktop
 * autostart entry. Each operation attempts both places even when the first fails, and reports
 * success only if both succeeded.
 */
#include "updates/automatic_start.h"

#include <vector>

#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "shell/autostart.h"
#include "zyvo/modules.h"

namespace mivora::updates {
namespace {

constexpr char kAutomaticStartTitle[] = "Mivora Updater";

zyvo::RegKey OpenRunKey() {
  return zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kRunKey), KEY_READ | KEY_WRITE);
}

}  // namespace

// The quotes keep a path with spaces in one piece: C:\My App\a.exe becomes "C:\My App\a.exe"
// /AutomaticStart.
std::u16string AutomaticStartCommand(std::u16string_view program) {
  return u"\"" + std::u16string(program) + u"\" " + zyvo::Utf8ToUtf16(kAutomaticStartArgument);
}

std::u16string ThisProgram() {
  // A buffer that is too small gets a cut path: grow it until the path fits.
  for (DWORD size = 512;; size *= 2) {
    std::vector<char16_t> path(size);
    const DWORD length = GetModuleFileName(nullptr, path.data(), size);
    // A cut path returns size itself, so 600 characters fail at 512 and fit at 1024. A failed call
    // returns 0, which ends the loop with an empty string.
    if (length < size) return std::u16string(path.data(), length);
  }
}

bool RegisterAutomaticStart(std::u16string_view program) {
  zyvo::RegKey run = OpenRunKey();
  const bool value = run && run.WriteString(kAutomaticStartValue, AutomaticStartCommand(program)) == ERROR_SUCCESS;
  const bool entry = zyvo::shell::WriteAutostartEntry(kAutomaticStartEntry, kAutomaticStartTitle,
                                                      {zyvo::Utf16ToUtf8(program), kAutomaticStartArgument});
  return value && entry;
}

bool UnregisterAutomaticStart() {
  zyvo::RegKey run = OpenRunKey();
  const LONG deleted = run ? run.DeleteValue(kAutomaticStartValue) : run.error();
  const bool entry = zyvo::shell::RemoveAutostartEntry(kAutomaticStartEntry);
  // A value that was already missing counts as removed, so repeating the call does no harm.
  return (deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) && entry;
}

}  // namespace mivora::updates
