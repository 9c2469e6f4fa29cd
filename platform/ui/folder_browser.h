// The folder browser: a modal window in which the user picks a folder of the
// file system, or types its path into the edit box, or cancels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::ui {

class DialogWindow;

// Its flags (BIF_*): the browser always returns only file-system folders and
// always has an edit box; the flags are kept for the record.
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

struct FolderBrowseRequest {
  DialogWindow* owner;        // a live window, disabled meanwhile; or null
  std::u16string_view title;  // what the browser asks for
  UINT flags;
  // Selected when the browser opens; one that does not exist selects the
  // nearest folder above it that does.
  std::u16string_view initialFolder;
};

// The chosen folder's path; nothing when the user cancelled. Without a
// display, and without a script's choice, the browser is cancelled.
ZYVO_INTERNAL std::optional<std::u16string> BrowseForFolder(HWND owner, std::u16string_view title, UINT flags,
                                                            std::u16string_view initialFolder);

}  // namespace zyvo::ui
