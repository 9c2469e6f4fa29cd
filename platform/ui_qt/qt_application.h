// The process's one QApplication, which the module needs for widgets.
#pragma once

#include <QApplication>
#include <string>

namespace zyvo::ui::qt {

// The application object when the calling thread can do Qt work: the host's
// own QApplication when it made one on this thread, else one made here once
// on the platform that display_probe.h chose (argc and argv in static
// storage, as Qt wants them), never destroyed, since Qt cannot be started
// twice in a process. Null when there is none to have: no usable display,
// a host application object that is no QApplication, or one that lives on
// another thread; why then says why.
QApplication* ApplicationOnThisThread(std::string& why);

}  // namespace zyvo::ui::qt
