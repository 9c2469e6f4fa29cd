/*
 * Hands the request to the current back end, with a live owner or none, keeping ModalOwner in
 * place until the answer is back.
 */
#include "ui/folder_browser.h"

#include "ui/backend.h"

namespace zyvo::ui {

std::optional<std::u16string> BrowseForFolder(HWND owner, std::u16string_view title, UINT flags,
                                              std::u16string_view initialFolder) {
  DialogWindow* window = WindowFromHandle(owner);
  if (window && window->destroyed()) window = nullptr;
  ModalOwner disabled(window);
  return CurrentBackend().BrowseForFolder(FolderBrowseRequest{window, title, flags, initialFolder});
}

}  // namespace zyvo::ui
