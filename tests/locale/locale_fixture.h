// Support for the locale tests: a throw-away profile with a chosen locale
// environment, the shared program files layout, and a way to run a case in a
// child process, where the library's language state starts empty.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "build_paths.h"
#include "registry/reg_key.h"
#include "temp_profile.h"

namespace zyvo::testing {

// The file a module handle (a dlopen handle) was loaded from, or "null".
inline std::string LoadedFrom(HMODULE module) {
  link_map* map = nullptr;
  if (!module) return "null";
  if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map) return "unknown";
  return map->l_name;
}

class LocaleTest : public ::testing::Test {
 protected:
  // The locale environment of this case: every variable not named is unset.
  void UseLocaleEnvironment(const std::map<std::string, std::string>& variables) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
      const auto it = variables.find(name);
      profile_.Set(name, it == variables.end() ? "" : it->second);
      if (it == variables.end()) unsetenv(name);
    }
  }

  // .../common/Mivora/bin/NAME
  std::string ResourceFolder(const std::string& name) const { return profile_.Path("common/Mivora/bin/" + name); }
  std::string HelpFolder() const { return profile_.Path("common/Mivora/help"); }

  // Puts the stand-in resource library into a resource folder under fileName.
  void PutResourceLibrary(const std::string& folder, const std::string& fileName = "ResMivoraFileHelper.so") {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(BuildLibrary("libzyvo_test_resources.so"), folder + "/" + fileName,
                               std::filesystem::copy_options::overwrite_existing);
  }

  static void WriteFile(const std::string& path, const std::string& text = "x") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }

  // Runs body in a forked child and returns what it returned, or a note
  // that the child died. Registry work belongs in the body too: the parent
  // opens no hive, so the child opens its own.
  static std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string result = body();
      std::size_t written = 0;
      while (written < result.size()) {
        const ssize_t n = write(fds[1], result.data() + written, result.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child died";
  }

  // In a child: the user's ZYVO settings.
  static void ForgetSettings() { RegDeleteTree(HKEY_CURRENT_USER, u"Software\\ZYVO"); }
  static void WriteUiLanguageId(DWORD id) {
    RegKey::Create(HKEY_CURRENT_USER, "Software\\ZYVO").WriteDword(u"UILANGID", id);
  }
  static void WriteSwitch(const std::u16string& name, const std::u16string& value) {
    RegKey::Create(HKEY_CURRENT_USER, "Software\\ZYVO").WriteString(name, value);
  }

  TempProfile profile_;
};

}  // namespace zyvo::testing
