// The folder browser as Qt's own (not the desktop's) file dialog in folder
// mode: the same window under every desktop and on the offscreen platform.
// It is named "folder-browser".
#pragma once

#include "ui/backend.h"

namespace zyvo::ui::qt {

std::optional<std::u16string> RunFolderBrowser(const FolderBrowseRequest& request);

}  // namespace zyvo::ui::qt
