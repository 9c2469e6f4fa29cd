// The choice of the process's back end: ZYVO_UI, else Qt when there is a
// display and its module loads, else headless.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "ui/backend.h"
#include "ui/headless_backend.h"
#include "ui/scripted_backend.h"

namespace zyvo::ui {
namespace {

std::mutex choiceLock;
Backend* current = nullptr;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool HasDisplay() {
  return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty() ||
         !Environment("QT_QPA_PLATFORM").empty();
}

// The folder of the library this code is in: the Qt module lies beside it.
std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&CurrentBackend), &info) || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The module stays loaded for the life of the process, whatever happens:
// Qt cannot be unloaded once it started.
Backend* LoadQtModule(std::string& why) {
  const std::string path = OwnFolder() + "/" + kQtModuleFile;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    why = dlerror();
    return nullptr;
  }
  auto create = reinterpret_cast<CreateBackendFunction>(dlsym(module, kQtModuleEntry));
  if (!create) {
    why = path + " has no " + kQtModuleEntry;
    return nullptr;
  }
  Backend* backend = create(kBackendInterfaceVersion);
  if (!backend) why = path + " cannot show windows here";
  return backend;
}

Backend* Headless() {
  static Backend* headless = new HeadlessBackend;  // lives as long as the process
  return headless;
}

ParsedScript ScriptOfEnvironment() {
  const std::string file = Environment("ZYVO_UI_SCRIPT");
  if (file.empty()) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) return ParsedScript{{}, {{0, "cannot read the script " + file}}};
  std::ostringstream text;
  text << in.rdbuf();
  ParsedScript parsed = ParseUiScript(text.str());
  for (const ScriptProblem& problem : parsed.problems)
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), problem.line, problem.message.c_str());
  return parsed;
}

Backend* Choose() {
  const std::string wanted = Environment("ZYVO_UI");
  if (wanted == "headless") return Headless();
  if (wanted == "scripted")  // lives as long as the process
    return new ScriptedBackend(ScriptOfEnvironment(), Environment("ZYVO_UI_RECORD"));
  if (!wanted.empty() && wanted != "qt") {
    std::fprintf(stderr, "ZYVO_UI=%s is not qt, headless or scripted: no dialogs are shown\n", wanted.c_str());
    return Headless();
  }
  if (!HasDisplay()) {
    if (wanted == "qt") std::fprintf(stderr, "ZYVO_UI=qt: there is no display: no dialogs are shown\n");
    return Headless();
  }
  std::string why;
  if (Backend* qt = LoadQtModule(why)) return qt;
  if (wanted == "qt") std::fprintf(stderr, "ZYVO_UI=qt: %s: no dialogs are shown\n", why.c_str());
  return Headless();
}

}  // namespace

Backend& CurrentBackend() {
  std::lock_guard<std::mutex> guard(choiceLock);
  if (!current) current = Choose();
  return *current;
}

Backend* ReplaceBackend(Backend* backend) {
  std::lock_guard<std::mutex> guard(choiceLock);
  Backend* previous = current;
  current = backend;
  return previous;
}

}  // namespace zyvo::ui
