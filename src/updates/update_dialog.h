// "Mivora Updater": the modal, resizable updates dialog over template
// IDD_UPDATES that MivoraUpdater::ShowUpdates runs. It lists the updates of
// the installed products (through a MivoraUpdater of its own) with check
// boxes, shows the selected update's details as rich text with a link, and
// downloads the checked updates in a download run, being its progress sink
// meanwhile.
//
// Rules while the user works in it:
// - The two download buttons are enabled while at least one update is
//   checked; when the machine's "EnableDownloads" forbids downloads they stay
//   disabled and no details are shown.
// - A right click on the details offers Copy and Select All (menu
//   IDR_UPDATE_DETAILS_MENU); a click on a link opens it with the shell's
//   "open". Properties shows the owner updater's settings dialog (a beep
//   without an owner), then lists the updates again.
// - Cancel, Escape and the close box end the dialog (IDCANCEL) while no run
//   is in progress; during a run Cancel ("Stop Download") and Escape only ask
//   the run to stop and the close box is ignored.
//
// A download run fetches every checked update's installer into a fresh run
// folder (run_folder.h) below a base folder, one folder per TargetProduct,
// one file after the other, with the current file's and the total progress.
// "Download Updates..." asks for the base folder (remembered as
// "DownloadLocation") and opens the run folder afterwards; "Download and
// Install Updates" uses $TMPDIR/MivoraUpdates/ and marks the run folder with
// a "lock" file while it is written. A successful run ends the dialog with
// IDOK; a failed or stopped one deletes the run folder and leaves the dialog
// as it was, after a box for a failed transfer. A TargetProduct or installer
// name that is no plain entry name ends the run as failed.
//
// Everything runs on the dialog's thread: the list is filled and the
// installers downloaded inside the handlers, while the web requests dispatch
// the dialog's pending input.
#pragma once

#include <cstdint>
#include <string>

#include "MivoraFileHelper.h"
#include "progress/progress_sink.h"
#include "ui/dialog.h"
#include "updates/update_details.h"
#include "zyvo/com_ptr.h"

namespace mivora::updates {

class CUpdateDlg final : public zyvo::ui::Dialog, public progress::CWinInetCallback {
 public:
  // owner: the updater whose ShowProperties the Properties button calls, or null.
  explicit CUpdateDlg(zyvo::ComPtr<IMivoraUpdater> owner);

  // Shows the dialog over parent (a live window, or null) until it ends: IDOK
  // after a successful download run, IDCANCEL otherwise; -1 without the template.
  int DoModal(HWND parent);

  // The download run over the checked updates: folder is the base folder on
  // entry and the run folder on return. install: mark the run folder with a
  // "lock" file while it is written. True when every checked update was
  // downloaded.
  bool DownloadSelectedUpdates(std::u16string& folder, bool install);

  // The progress sink of the run's transfers.
  void Start(const std::u16string& url, const std::u16string& target, LONG totalBytes) override;
  void Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, bool& continueTransfer) override;
  void Finish(bool success) override;

 private:
  bool OnInitDialog() override;
  void OnCommand(int id, int notification) override;
  void OnNotify(const zyvo::ui::Notification& notification) override;
  void OnClose() override;

  void PopulateUpdateList();
  void SelectionOrCheckChanged();
  void ShowUpdateDetails(const PacketFields& fields);
  void ShowDetailsMenu();
  void OpenLink(zyvo::ui::TextRange range);
  void ShowProperties();
  void DownloadUpdates();
  void DownloadAndInstallUpdates();

  // The packet at a 1-based position of the updates dictionary, or null.
  zyvo::ComPtr<IMivoraUpdatePacket> PacketAt(std::intptr_t position) const;
  int CheckedCount() const;
  // The controls of an idle dialog, or of a running download (busy).
  void ShowRunning(bool running);
  // Downloads one update into the run folder; false when the run must end.
  bool DownloadOne(const PacketFields& fields, const std::u16string& runFolder, int number, int count);

  zyvo::ComPtr<IMivoraUpdater> owner_;
  zyvo::ComPtr<IObjectDictionary> updates_;
  bool downloadsEnabled_ = true;
  bool busy_ = false;
  bool cancelRequested_ = false;
  std::int64_t totalBytes_ = 0;
  std::int64_t bytesBefore_ = 0;
  LONG currentSize_ = 0;
  std::u16string currentSizeText_;
  std::u16string currentLabel_;
};

}  // namespace mivora::updates
