// The module's entry point, which the dialog framework looks up by name
// (ui/backend.h, kQtModuleEntry).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ui/backend.h"
#include "ui_qt/qt_application.h"
#include "ui_qt/qt_backend.h"

extern "C" __attribute__((visibility("default"))) zyvo::ui::Backend* ZyvoUiCreateBackend(int interfaceVersion) {
  if (interfaceVersion != zyvo::ui::kBackendInterfaceVersion) return nullptr;
  static std::mutex lock;
  static zyvo::ui::qt::QtBackend* backend = nullptr;  // lives as long as the process
  std::lock_guard<std::mutex> guard(lock);
  if (backend) return backend;
  std::string why;
  if (!zyvo::ui::qt::ApplicationOnThisThread(why)) {
    // The framework says that the choice failed; this says why, when Qt was asked for.
    const char* wanted = std::getenv("ZYVO_UI");
    if (wanted && std::strcmp(wanted, "qt") == 0) std::fprintf(stderr, "Qt dialogs: %s\n", why.c_str());
    return nullptr;
  }
  backend = new zyvo::ui::qt::QtBackend;
  return backend;
}
