/*
 * Finds the process's QApplication or starts one. An existing application object is only checked,
 * never replaced; the display is probed only when there is none, and a platform chosen there
 * reaches Qt as command line arguments.
 */
#include "ui_qt/qt_application.h"

#include <QLibraryInfo>
#include <QThread>

#include "ui_qt/display_probe.h"

namespace zyvo::ui::qt {
namespace {

QApplication* StartApplication(const std::string& platform) {
  static char program[] = "zyvo";
  static char platformOption[] = "-platform";
  static std::string platformName;
  static char* argv[] = {program, nullptr, nullptr, nullptr};
  // QApplication keeps a reference to argc and the argv pointers, so locals would dangle after the
  // return.
  static int argc = 1;
  if (!platform.empty()) {
    platformName = platform;
    argv[1] = platformOption;
    argv[2] = platformName.data();
    argc = 3;
  }
  return new QApplication(argc, argv);  // lives as long as the process
}

}  // namespace

QApplication* ApplicationOnThisThread(std::string& why) {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    auto* application = qobject_cast<QApplication*>(existing);
    if (!application) why = "the process's Qt application object has no widgets";
    else if (application->thread() != QThread::currentThread()) why = "Qt runs on another thread";
    // Callers must pass why empty: text left in it would turn a suitable application into null.
    return why.empty() ? application : nullptr;
  }
  const DisplayChoice display =
      ChooseDisplay(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
  if (!display.usable) {
    why = display.reason;
    return nullptr;
  }
  return StartApplication(display.platform);
}

}  // namespace zyvo::ui::qt
