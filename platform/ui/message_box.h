// Message boxes, beeps and the wait cursor of the dialog framework. Each is
// carried out by the current back end (ui/backend.h): real windows, standard
// error (no display) or a test script.
#pragma once

#include <string_view>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::ui {

// The buttons of a box: the low four bits of its flags.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x0006;
inline constexpr UINT MB_TYPEMASK = 0x000F;
// Its icon, which is also the sound of a beep.
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
// Which button is the default (the first unless one of these says otherwise).
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;
// The plain beep of MessageBeep.
inline constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFFu;

// The answers of a box, which are also the identifiers of the usual buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// Shows a modal box with text, caption and the buttons and icon of flags, and
// returns the button that answered it (one of the buttons the flags name).
// owner, when it is a live dialog, is disabled while the box is up and the box
// stands over it; a null or stale owner gives a box of its own. Without a
// display the box goes to standard error and the default button answers.
ZYVO_INTERNAL int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags);

// Sounds the beep of an icon kind (MB_ICON*, MB_OK or MB_SIMPLEBEEP); TRUE.
ZYVO_INTERNAL BOOL MessageBeep(UINT type);

// Shows the wait cursor over the calling thread's windows while it lives.
// Wait cursors nest: the normal cursor comes back when the last one goes or
// is restored.
class ZYVO_INTERNAL WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // Gives back the normal cursor before the object goes (at most once).
  void Restore();

 private:
  bool shown_;
};

}  // namespace zyvo::ui
