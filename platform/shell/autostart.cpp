/*
 * Builds a desktop entry from a title and a command and keeps it as a file named after the entry.
 * Writing checks all input before it touches the disk, so a refused call leaves an existing entry
 * unchanged. Writing and removing share AutostartEntryPath and so agree on the file.
 */
#include "shell/autostart.h"

#include "files/path_tests.h"
#include "files/replace_file.h"
#include "folders/known_folders.h"
#include "shell/desktop_entry.h"

namespace zyvo::shell {
namespace {

std::string AutostartFolder() { return folders::UserConfig() + "/autostart"; }

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string AutostartEntryPath(const std::string& name) { return AutostartFolder() + "/" + name + ".desktop"; }

bool WriteAutostartEntry(const std::string& name, const std::string& title, const std::vector<std::string>& command) {
  if (command.empty() || HasLineBreak(title)) return false;
  std::string exec;
  for (const std::string& word : command) {
    if (HasLineBreak(word)) return false;
    // ExecArgument turns even an empty word into a pair of quotes, so exec is empty only before
    // the first word and no separator is lost.
    exec += (exec.empty() ? "" : " ") + ExecArgument(word);
  }
  if (!folders::EnsureFolder(AutostartFolder(), 0755)) return false;
  return files::ReplaceFile(AutostartEntryPath(name), "[Desktop Entry]\n"
                                                      "Type=Application\n"
                                                      "Name=" + title + "\n"
                                                      "Exec=" + exec + "\n"
                                                      "Terminal=false\n"
                                                      "NoDisplay=true\n");
}

bool RemoveAutostartEntry(const std::string& name) {
  const std::string path = AutostartEntryPath(name);
  // A failed removal still counts as success when no file is at the path, as for an entry that
  // never existed.
  return files::RemoveFile(path) || !files::IsFile(path);
}

}  // namespace zyvo::shell
