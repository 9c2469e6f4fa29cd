#include "shell/help_viewers.h"

#include <string>

#include "runtime/utf.h"
#include "shell/shell_open.h"

namespace zyvo::shell {
namespace {

// The file part of a help reference: up to the last "::", else the last ">".
std::string HelpFilePart(LPCWSTR reference) {
  std::u16string text = reference ? reference : u"";
  std::size_t cut = text.rfind(u"::");
  if (cut == std::u16string::npos) cut = text.rfind(u'>');
  if (cut != std::u16string::npos) text.resize(cut);
  return Utf16ToUtf8(text);
}

bool OpenHelpFile(LPCWSTR reference) {
  const std::string file = HelpFilePart(reference);
  return !file.empty() && ShellOpen(file);
}

char desktopViewer;  // what the viewer handle points at

}  // namespace

BOOL WinHelp(HWND, LPCWSTR helpFile, UINT command, std::uintptr_t) {
  if (command == HELP_QUIT) return TRUE;
  return OpenHelpFile(helpFile) ? TRUE : FALSE;
}

HWND HtmlHelp(HWND, LPCWSTR helpFile, UINT command, std::uintptr_t) {
  if (command == HH_CLOSE_ALL) return nullptr;
  return OpenHelpFile(helpFile) ? reinterpret_cast<HWND>(&desktopViewer) : nullptr;
}

}  // namespace zyvo::shell
