#include "ui_qt/folder_browser_view.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

#include "ui_qt/dialog_view.h"
#include "ui_qt/qt_text.h"
#include "ui_qt/screen_colormap.h"

namespace zyvo::ui::qt {
namespace {

// The folder itself when it exists, else the nearest one above it that does,
// else the home folder.
QString ExistingFolder(const QString& wanted) {
  QString folder = QDir::cleanPath(QDir(wanted).absolutePath());
  while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) break;
    folder = parent;
  }
  return QFileInfo(folder).isDir() && !wanted.isEmpty() ? folder : QDir::homePath();
}

}  // namespace

std::optional<std::u16string> RunFolderBrowser(const FolderBrowseRequest& request) {
  QFileDialog browser;
  browser.setObjectName(QStringLiteral("folder-browser"));
  UseScreenColormap(&browser);
  browser.setWindowTitle(DisplayText(request.title));
  browser.setOption(QFileDialog::DontUseNativeDialog);
  browser.setOption(QFileDialog::ShowDirsOnly);
  browser.setFileMode(QFileDialog::Directory);
  browser.setDirectory(ExistingFolder(ToQString(request.initialFolder)));
  // A window of its own above the owner's, which the framework disables meanwhile.
  if (DialogView* owner = request.owner ? DialogView::Of(*request.owner) : nullptr) {
    browser.winId();
    browser.windowHandle()->setTransientParent(owner->widget()->windowHandle());
  }
  if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) return std::nullopt;
  return FromQString(QDir::toNativeSeparators(browser.selectedFiles().front()));
}

}  // namespace zyvo::ui::qt
