// The library's own transfer progress dialog, "Online Transfer": a modeless
// dialog over template IDD_ONLINE_TRANSFER with a headline, a looping
// animation (download or upload), the byte counts, a progress bar, the
// remaining time and a "Cancel Transfer" button.
//
// Order of calls: the object is made, SetLabel (optional), Create, Start,
// then Update at each progress report; destroying the object hides and
// destroys the window. All on the thread that runs the transfer: the dialog
// has no message loop of its own and answers Cancel only while the transfer
// loop dispatches pending messages (zyvo::ui::DispatchOnePendingMessage).
//
// When the size is known (total > 0) the bar, the byte text "Processed D of T
// Bytes", the remaining time and the caption "Transferring N%" are kept up to
// date; when it is not, the bar and the remaining time are hidden, the
// caption stays, and a two-line text gives the bytes processed and the speed.
// The dialog reports no errors: a missing template leaves it without window,
// and every call then does nothing.
#pragma once

#include <string>

#include "ui/dialog.h"
#include "zyvo/types.h"

namespace mivora::progress {

class CWinInetDlg final : public zyvo::ui::Dialog {
 public:
  // download chooses the download animation, else the upload one.
  explicit CWinInetDlg(bool download);
  ~CWinInetDlg() override;

  // Replaces the template's headline when not empty; before Create.
  void SetLabel(std::u16string label) { label_ = std::move(label); }

  // Makes the hidden modeless window over parent (a live window, or null),
  // centred over it, with the animation playing without end.
  bool Create(HWND parent);

  // Prepares the controls for a transfer of totalBytes (negative or 0: not
  // known) and shows the dialog. url and target are not shown.
  void Start(const std::u16string& url, const std::u16string& target, LONG totalBytes);

  // Shows the progress and redraws the changed controls at once. Sets
  // *continueTransfer to VARIANT_TRUE, or to VARIANT_FALSE once Cancel was
  // clicked: then nothing is changed or redrawn.
  void Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, VARIANT_BOOL* continueTransfer);

  bool cancelRequested() const { return cancelRequested_; }

 private:
  bool OnInitDialog() override;
  // Cancel (IDCANCEL, BN_CLICKED) only marks the transfer to stop; the
  // dialog stays until its owner destroys it.
  void OnCommand(int id, int notification) override;

  bool download_;
  std::u16string label_;
  LONG total_ = 0;  // never negative
  bool cancelRequested_ = false;
  std::u16string groupedTotal_;
};

}  // namespace mivora::progress
