/*
 * Dialogs, boxes and the folder browser note themselves on standard error and return at once with
 * a fixed answer. The clipboard text is a string behind a mutex, and text widths are estimated
 * from length and font size alone.
 */
#include "ui/headless_backend.h"

#include <cstdio>
#include <string>

#include "runtime/utf.h"
#include "ui/box_buttons.h"

namespace zyvo::ui {
namespace {

// One line per text: the platform's "\r\n" line breaks become "\n".
std::string Printable(std::u16string_view text) {
  std::string out = Utf16ToUtf8(text);
  std::erase(out, '\r');
  return out;
}

}  // namespace

void HeadlessBackend::RunModalLoop(DialogWindow& window) {
  std::fprintf(stderr, "[no display] dialog \"%s\" cancelled\n", Printable(window.caption()).c_str());
  window.EndUnanswered();
}

int HeadlessBackend::ShowMessageBox(const MessageBoxRequest& request) {
  const int answer = DefaultButton(request.flags);
  std::fprintf(stderr, "[%s] %s\n", Printable(request.caption).c_str(), Printable(request.text).c_str());
  return answer;
}

std::optional<std::u16string> HeadlessBackend::BrowseForFolder(const FolderBrowseRequest& request) {
  std::fprintf(stderr, "[no display] folder browser \"%s\" cancelled\n", Printable(request.title).c_str());
  return std::nullopt;
}

void HeadlessBackend::SetClipboardText(std::u16string_view text) {
  std::lock_guard<std::mutex> guard(clipboardLock_);
  clipboard_ = std::u16string(text);
}

std::optional<std::u16string> HeadlessBackend::ClipboardText() {
  std::lock_guard<std::mutex> guard(clipboardLock_);
  // Copied while the lock is held; nothing until a text has been set.
  return clipboard_;
}

int EstimatedTextWidth(const DialogWindow& window, std::u16string_view text) {
  // A point size of zero or less counts as 8.
  const int pointSize = window.source().fontPointSize > 0 ? window.source().fontPointSize : 8;
  // About two thirds of the point size per UTF-16 unit: 9 points give 19 / 3 = 6 pixels, so ten
  // units are 60 wide.
  return static_cast<int>(text.size()) * ((pointSize * 2 + 1) / 3);
}

}  // namespace zyvo::ui
