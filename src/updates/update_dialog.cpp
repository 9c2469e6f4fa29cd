/*
 * Runs the dialog that lists the available updates, shows the details of the selected one and
 * downloads the checked ones. Each update's row carries its one-based position in updates_, which
 * PacketAt turns back into the packet. A download runs inside the button's handler:
 * DownloadSelectedUpdates makes the run folder and calls DownloadOne for each packet, and the
 * transfer reports through Start, Update and Finish of this same object. The busy_ and
 * cancelRequested_ flags tie the Cancel button to that run, and totalBytes_ and bytesBefore_ have
 * to be set before each transfer for the overall progress.
 */
#include "updates/update_dialog.h"

#include <cmath>
#include <optional>
#include <vector>

#include "files/gathered_file.h"
#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "frame/message_text.h"
#include "locale/resource_module.h"
#include "net/download_to_file.h"
#include "packages/file_utilities.h"
#include "progress/text_format.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "shell/shell_open.h"
#include "ui/folder_browser.h"
#include "ui/menu.h"
#include "ui/window_styles.h"
#include "updates/updater_settings.h"
#include "updates/run_folder.h"
#include "zyvo/component.h"

namespace mivora::updates {
namespace {

using namespace zyvo::ui;

constexpr char16_t kDownloaderAgent[] = u"Mivora Update Downloader";
constexpr char16_t kListColumnTitle[] = u"Updates";
constexpr std::uint32_t kCheckBoxList = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT;
constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
// The run folder and the product folders are the user's own: installers
// that are run later must not be changed by anybody else.
constexpr unsigned kPrivateFolder = 0700;

HMODULE ResourceModule() { return CurrentResourceModule().current(); }

// The buttons, the list and the details follow the dialog's right and bottom
// edges as it is resized.
ResizeSetup Resizing() {
  return ResizeSetup{{{IDC_UPDATES_LIST, DLSZ_SIZE_X | DLSZ_SIZE_Y},
                      {IDC_UPDATE_DETAILS_LABEL, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_CURRENT_DOWNLOAD, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_UPDATE_DETAILS, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_FILE_PROGRESS, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_FILE_BYTES, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_FILE_TIME_LEFT, DLSZ_MOVE_X | DLSZ_MOVE_Y},
                      {IDC_TOTAL_PROGRESS_LABEL, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_TOTAL_PROGRESS, DLSZ_SIZE_X | DLSZ_MOVE_Y},
                      {IDC_DOWNLOAD_UPDATES, DLSZ_MOVE_Y},
                      {IDC_DOWNLOAD_AND_INSTALL, DLSZ_MOVE_Y},
                      {IDC_UPDATE_PROPERTIES, DLSZ_MOVE_X},
                      {IDCANCEL, DLSZ_MOVE_X | DLSZ_MOVE_Y}}};
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trimmed(std::u16string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

// The window's text with each "\r\n" as one blank, so that positions are the
// control's own.
std::u16string WithBreaksAsBlanks(const std::u16string& shown) {
  // "ab\r\ncd" becomes "ab cd", which puts c at position 3 as the rich edit counts it, not at 4. A
  // lone "\r" or "\n" is kept, since it is already one character.
  std::u16string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool lineBreak = shown[i] == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n';
    text += lineBreak ? u' ' : shown[i];
    if (lineBreak) ++i;
  }
  return text;
}

bool EnsureFolder(const std::u16string& folder) {
  return packages::FolderExists(folder) || zyvo::folders::EnsureFolder(zyvo::Utf16ToUtf8(folder), kPrivateFolder);
}

}  // namespace

// The owner may be null; ShowProperties tests for that.
CUpdateDlg::CUpdateDlg(zyvo::ComPtr<IMivoraUpdater> owner)
    : CWinInetCallback(progress::TransferAnimation::Download, progress::FlagLocksOf<CUpdateDlg>()),
      owner_(std::move(owner)) {}

int CUpdateDlg::DoModal(HWND parent) { return Dialog::DoModal(ResourceModule(), IDD_UPDATES, parent); }

bool CUpdateDlg::OnInitDialog() {
  SetUpResizing(Resizing());
  busy_ = false;
  CenterWindow();
  RemoveWindowIcons();
  // Read once per opening. While it is false, SelectionOrCheckChanged never enables the two
  // download buttons that are disabled here.
  downloadsEnabled_ = DownloadsEnabled();
  EnableItem(IDC_DOWNLOAD_AND_INSTALL, false);
  EnableItem(IDC_DOWNLOAD_UPDATES, false);
  SetListExtendedStyle(IDC_UPDATES_LIST, kCheckBoxList, kCheckBoxList);
  SetListColumn(IDC_UPDATES_LIST, kListColumnTitle, ListTextWidth(IDC_UPDATES_LIST, kListColumnTitle) + 15);
  // The new bits are added to the present mask. Without ENM_LINK and ENM_MOUSEEVENTS the control
  // would not send the EN_LINK and EN_MSGFILTER notifications that OnNotify waits for.
  SetRichEditEventMask(IDC_UPDATE_DETAILS, RichEditEventMask(IDC_UPDATE_DETAILS) | ENM_LINK | ENM_MOUSEEVENTS);
  SetRichEditAutoUrlDetect(IDC_UPDATE_DETAILS, true);
  PopulateUpdateList();
  return true;
}

void CUpdateDlg::OnCommand(int id, int notification) {
  if (notification != BN_CLICKED) return;
  switch (id) {
    case IDCANCEL:
      // During a run the button only leaves a request. Update passes it on to the transfer, and
      // DownloadSelectedUpdates then cleans up and gives the dialog back.
      if (busy_) {
        cancelRequested_ = true;
      } else {
        DeleteAllListItems(IDC_UPDATES_LIST);
        EndDialog(IDCANCEL);
      }
      break;
    case IDC_UPDATE_PROPERTIES: ShowProperties(); break;
    case IDC_DOWNLOAD_UPDATES: DownloadUpdates(); break;
    case IDC_DOWNLOAD_AND_INSTALL: DownloadAndInstallUpdates(); break;
    default: break;
  }
}

void CUpdateDlg::OnNotify(const Notification& notification) {
  // A check mark is part of an item's state, so this one notification reports both a new selection
  // and a changed check box.
  if (notification.controlId == IDC_UPDATES_LIST && notification.code == LVN_ITEMCHANGED) {
    SelectionOrCheckChanged();
  } else if (notification.controlId == IDC_UPDATE_DETAILS) {
    if (notification.code == EN_MSGFILTER && notification.message == WM_RBUTTONDOWN) ShowDetailsMenu();
    if (notification.code == EN_LINK && notification.message == WM_LBUTTONDOWN) OpenLink(notification.range);
  }
}

void CUpdateDlg::OnClose() {
  // Closing the window during a run is ignored; unlike the Cancel button it does not ask the run
  // to stop.
  if (!busy_) EndDialog(IDCANCEL);
}

// Fills the list in two stages, first with a "checking" row and then with the result. Check marks
// and the previous dictionary are lost, so this must not run during a download.
void CUpdateDlg::PopulateUpdateList() {
  DeleteAllListItems(IDC_UPDATES_LIST);
  // The second argument is the mask, so only the check box style changes. It stays off while the
  // list holds a message instead of updates, since such a row must not be checked.
  SetListExtendedStyle(IDC_UPDATES_LIST, LVS_EX_CHECKBOXES, 0);
  InsertListItem(IDC_UPDATES_LIST, 0, LoadResString(IDS_CHECKING_FOR_UPDATES));
  EnableItem(IDC_DOWNLOAD_AND_INSTALL, false);
  EnableItem(IDC_DOWNLOAD_UPDATES, false);
  // Paints the "checking" row now; otherwise it would not appear until GetUpdates has returned and
  // messages are handled again.
  UpdateWindow();

  updates_.Reset();
  LONG count = 0;
  zyvo::ComPtr<IMivoraUpdater> updater;
  // Any failing step leaves count at 0, and so does a successful call that gives no dictionary.
  // All of them end in the "no updates" row below.
  if (SUCCEEDED(zyvo::CreateInstance(CLSID_MivoraUpdater, &updater)) &&
      SUCCEEDED(updater->GetUpdates(updates_.ReleaseAndGetAddressOf())) && updates_ &&
      FAILED(updates_->get_Count(&count)))
    count = 0;

  DeleteAllListItems(IDC_UPDATES_LIST);
  if (count < 1) {
    InsertListItem(IDC_UPDATES_LIST, 0, LoadResString(IDS_NO_UPDATES_AVAILABLE));
    return;
  }
  SetListExtendedStyle(IDC_UPDATES_LIST, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  // The last argument stores the position with the row. If packet 2 cannot be read, packet 3
  // becomes the second row but still carries 3, so later lookups must use the item data and not
  // the row number.
  for (LONG i = 1; i <= count; ++i) {
    if (const zyvo::ComPtr<IMivoraUpdatePacket> packet = PacketAt(i))
      InsertListItem(IDC_UPDATES_LIST, i - 1, UpdateListText(ReadPacketFields(packet.Get())), i);
  }
}

// Positions start at 1. A missing dictionary, a failed lookup, an empty item and an object that is
// not an update packet all give null, so callers need to test only the pointer.
zyvo::ComPtr<IMivoraUpdatePacket> CUpdateDlg::PacketAt(std::intptr_t position) const {
  zyvo::ComPtr<IUnknown> item;
  zyvo::ComPtr<IMivoraUpdatePacket> packet;
  if (!updates_ || position < 1 ||
      FAILED(updates_->get_Item(*zyvo::Variant(static_cast<LONG>(position)).Get(), item.ReleaseAndGetAddressOf())) ||
      !item || FAILED(item.As(&packet)))
    return nullptr;
  return packet;
}

int CUpdateDlg::CheckedCount() const {
  int checked = 0;
  for (int item = 0; item < ListItemCount(IDC_UPDATES_LIST); ++item)
    if (ListItemStateImage(IDC_UPDATES_LIST, item) == kCheckedImage) ++checked;
  return checked;
}

// Runs on each item change, so the details are cleared first and filled only if a row is selected;
// checking a box alone selects nothing. The buttons follow the check marks, the details follow the
// selection.
void CUpdateDlg::SelectionOrCheckChanged() {
  if (!downloadsEnabled_) return;
  const bool anyChecked = CheckedCount() > 0;
  EnableItem(IDC_DOWNLOAD_AND_INSTALL, anyChecked);
  EnableItem(IDC_DOWNLOAD_UPDATES, anyChecked);
  SetItemText(IDC_UPDATE_DETAILS, u"");
  const int selected = NextSelectedListItem(IDC_UPDATES_LIST);
  if (selected < 0) return;
  if (const zyvo::ComPtr<IMivoraUpdatePacket> packet = PacketAt(ListItemData(IDC_UPDATES_LIST, selected)))
    ShowUpdateDetails(ReadPacketFields(packet.Get()));
}

void CUpdateDlg::ShowUpdateDetails(const PacketFields& fields) {
  // The caller has just emptied the control, so the inserted document becomes its whole content.
  SetRichEditSelection(IDC_UPDATE_DETAILS, -1, -1);
  ReplaceRichEditSelection(IDC_UPDATE_DETAILS, UpdateDetailsDocument(fields));
}

void CUpdateDlg::ShowDetailsMenu() {
  if (ItemText(IDC_UPDATE_DETAILS).empty()) return;
  const UINT command = ShowPopupMenu(handle(), ResourceModule(), IDR_UPDATE_DETAILS_MENU, 0);
  if (command == ID_DETAILS_COPY) CopyRichEditSelection(IDC_UPDATE_DETAILS);
  if (command == ID_DETAILS_SELECT_ALL) SetRichEditSelection(IDC_UPDATE_DETAILS, 0, -1);
}

// The range counts a line break as one character while the window text has two, so the text is
// converted before it is cut.
void CUpdateDlg::OpenLink(TextRange range) {
  const std::u16string text = WithBreaksAsBlanks(ItemText(IDC_UPDATE_DETAILS));
  // A start beyond the text would make substr throw. A start at the very end gives an empty text,
  // and an end beyond the text is cut off by substr.
  if (range.start < 0 || range.end < range.start || static_cast<std::size_t>(range.start) > text.size()) return;
  const std::u16string link = Trimmed(text.substr(static_cast<std::size_t>(range.start),
                                                  static_cast<std::size_t>(range.end - range.start)));
  zyvo::shell::ShellOpen(zyvo::Utf16ToUtf8(link));
}

void CUpdateDlg::ShowProperties() {
  if (owner_) {
    owner_->ShowProperties();
  } else {
    MessageBeep(MB_ICONEXCLAMATION);
  }
  // The settings may change what the check finds, so the list is filled again, also when there was
  // no owner to show them.
  PopulateUpdateList();
}

void CUpdateDlg::DownloadUpdates() {
  std::u16string location = StoredDownloadLocation();
  if (location.empty()) {
    const std::string documents = zyvo::folders::Documents();
    zyvo::folders::EnsureFolder(documents, 0755);
    // Without a stored location the default is the Mivora/Installs folder below the user's
    // documents.
    location = SubFolder(SubFolder(zyvo::Utf8ToUtf16(documents), u"Mivora"), u"Installs");
  }
  // Made before the browser opens, so that the suggested folder exists.
  if (!packages::FolderExists(location)) zyvo::folders::EnsureFolder(zyvo::Utf16ToUtf8(location), 0755);
  const std::optional<std::u16string> chosen =
      BrowseForFolder(GetActiveWindow(), LoadResString(IDS_DOWNLOADED_INSTALLS_LOCATION), kBrowseFlags, location);
  if (!chosen) return;
  // Stored before the download starts, so the choice is remembered even if the run fails or is
  // cancelled.
  StoreDownloadLocation(*chosen);
  // A copy, because DownloadSelectedUpdates extends it to the run folder. That folder is opened at
  // the end, while the stored location stays the base.
  std::u16string folder = *chosen;
  if (!DownloadSelectedUpdates(folder, false)) return;
  EndDialog(IDOK);
  zyvo::shell::ShellOpen(zyvo::Utf16ToUtf8(folder));
}

void CUpdateDlg::DownloadAndInstallUpdates() {
  // In the temporary folder, which others may write to, the base must be the
  // user's own: nobody else may change the installers the caller will run.
  std::u16string folder = SubFolder(zyvo::Utf8ToUtf16(zyvo::folders::Temporary()), u"MivoraUpdates");
  if (!zyvo::folders::EnsurePrivateFolder(zyvo::Utf16ToUtf8(folder))) return;
  if (DownloadSelectedUpdates(folder, true)) EndDialog(IDOK);
}

void CUpdateDlg::ShowRunning(bool running) {
  EnableItem(IDC_UPDATES_LIST, !running);
  EnableItem(IDC_DOWNLOAD_AND_INSTALL, !running);
  EnableItem(IDC_DOWNLOAD_UPDATES, !running);
  // Properties would fill the list anew under the run.
  EnableItem(IDC_UPDATE_PROPERTIES, !running);
  // The caption follows the two roles of the button in OnCommand: stopping a run or closing the
  // dialog.
  SetItemText(IDCANCEL, LoadResString(running ? IDS_STOP_DOWNLOAD : IDS_CANCEL));
  ShowItem(IDC_UPDATE_DETAILS, !running);
  ShowItem(IDC_UPDATE_DETAILS_LABEL, !running);
}

// On entry folder is the base folder; on return it names the run folder below it, whatever the
// outcome. After a failure that folder is deleted and the controls are usable again. After a
// success the list is empty and the controls stay disabled, so the caller has to close the dialog,
// as both callers do.
bool CUpdateDlg::DownloadSelectedUpdates(std::u16string& folder, bool install) {
  busy_ = true;
  // Reset here, because a request left from an earlier cancelled run would stop the first transfer
  // at once.
  cancelRequested_ = false;
  SetSuccessFlag(false);
  ShowRunning(true);

  folder = SubFolder(folder, RunFolderStampNow());
  bool succeeded = EnsureFolder(folder);
  // SubFolder ends the path with a separator, so this file lies inside the run folder. Only an
  // install run makes it, and locked remembers whether there is one to remove at the end.
  const std::string lockFile = zyvo::Utf16ToUtf8(folder) + "lock";
  const bool locked = succeeded && install && zyvo::files::GatheredFile(lockFile).ok();

  if (succeeded) {
    // Each checked item's packet, found by the position the item keeps.
    std::vector<PacketFields> checked;
    // The sizes of all checked packets are added up before the first transfer, because Update
    // needs the full total for its percentage.
    totalBytes_ = 0;
    for (int item = 0; item < ListItemCount(IDC_UPDATES_LIST); ++item) {
      if (ListItemStateImage(IDC_UPDATES_LIST, item) != kCheckedImage) continue;
      const zyvo::ComPtr<IMivoraUpdatePacket> packet = PacketAt(ListItemData(IDC_UPDATES_LIST, item));
      if (!packet) continue;
      checked.push_back(ReadPacketFields(packet.Get()));
      totalBytes_ += checked.back().downloadSize;
    }
    bytesBefore_ = 0;
    const int count = static_cast<int>(checked.size());
    if (count > 0) {
      ShowItem(IDC_TOTAL_PROGRESS_LABEL, true);
      ShowItem(IDC_TOTAL_PROGRESS, true);
      SetProgressRange(IDC_TOTAL_PROGRESS, 0, 100);
      SetProgressPosition(IDC_TOTAL_PROGRESS, 0);
      SetProgressStep(IDC_TOTAL_PROGRESS, 1);
    }
    // The first failure ends the loop, and the updates after it are not tried.
    for (int n = 1; succeeded && n <= count; ++n) {
      succeeded = DownloadOne(checked[static_cast<std::size_t>(n - 1)], folder, n, count);
      // Adds the size the packet states, not the bytes received, because totalBytes_ is the sum of
      // the same stated sizes.
      bytesBefore_ += checked[static_cast<std::size_t>(n - 1)].downloadSize;
    }
    ShowItem(IDC_TOTAL_PROGRESS_LABEL, false);
    ShowItem(IDC_TOTAL_PROGRESS, false);
  }

  if (succeeded) {
    DeleteAllListItems(IDC_UPDATES_LIST);
  } else {
    ShowRunning(false);
    // A run counts as a whole: installers that were already complete go too when a later one fails
    // or is cancelled.
    if (packages::FolderExists(folder)) packages::DeleteFolderTree(folder);
  }
  busy_ = false;
  if (locked) zyvo::files::RemoveFile(lockFile);
  return succeeded;
}

bool CUpdateDlg::DownloadOne(const PacketFields& fields, const std::u16string& runFolder, int number, int count) {
  const std::u16string fileName = DownloadFileName(fields.downloadLocation);
  // Checked before any path is built from the names. A name that fails ends the whole run, not
  // just this update.
  if (!IsPlainEntryName(fields.targetProduct) || !IsPlainEntryName(fileName)) return false;
  const std::u16string productFolder = SubFolder(runFolder, fields.targetProduct);
  if (!EnsureFolder(productFolder)) return false;
  // Set before the transfer, because Start shows this text. The number counts from 1.
  currentLabel_ = progress::FormatPrintf(LoadResString(IDS_CURRENT_DOWNLOAD), {fields.title, long{number}, long{count}});
  std::u16string url = fields.downloadLocation;
  const net::TransferResult result = net::DownloadToFile(net::MakeWebContext(), this, kDownloaderAgent, url, u"",
                                                         fields.downloadSize, productFolder + fileName, nullptr, false);
  if (result == net::TransferDone) return true;
  // A cancelled transfer was the user's own wish and needs no message.
  if (result != net::TransferCancelled)
    MessageBox(nullptr, LoadResString(IDS_UPDATE_DOWNLOAD_ERROR), LoadResString(IDS_MIVORA_UPDATER),
               MB_ICONEXCLAMATION | MB_OK);
  return false;
}

void CUpdateDlg::Start(const std::u16string&, const std::u16string&, LONG totalBytes) {
  currentSize_ = totalBytes;
  // With a negative size there is no range to show, so the controls of the current file stay as
  // they are.
  if (totalBytes < 0) return;
  SetItemText(IDC_CURRENT_DOWNLOAD, currentLabel_);
  SetProgressRange(IDC_FILE_PROGRESS, 0, totalBytes);
  SetProgressStep(IDC_FILE_PROGRESS, 512);
  currentSizeText_ = progress::FormatGroupedNumber(totalBytes);
  for (int id : {IDC_FILE_TIME_LEFT, IDC_FILE_BYTES, IDC_FILE_PROGRESS, IDC_CURRENT_DOWNLOAD}) ShowItem(id, true);
}

void CUpdateDlg::Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, bool& continueTransfer) {
  // The answer goes out twice, through the reference and through the continue flag. After a cancel
  // the display is left alone.
  continueTransfer = !cancelRequested_;
  SetContinueFlag(continueTransfer);
  if (cancelRequested_) return;
  SetProgressPosition(IDC_FILE_PROGRESS, bytesDone);
  // With sizes 300 and 700, 350 bytes of the second file give (300 + 350) / 1000, so 65 percent. A
  // total of 0 shows 0 instead of dividing by zero, and rounding down keeps 99.6 at 99.
  const double share = totalBytes_ == 0 ? 0.0
                                         : static_cast<double>(bytesBefore_ + bytesDone) /
                                               static_cast<double>(totalBytes_) * 100.0;
  SetProgressPosition(IDC_TOTAL_PROGRESS, static_cast<int>(std::floor(share)));
  SetItemText(IDC_FILE_BYTES, FormatMessageText(LoadResString(IDS_DOWNLOADED_OF_TOTAL),
                                                {progress::FormatGroupedNumber(bytesDone), currentSizeText_}));
  const std::u16string remaining = progress::FormatRemainingTime(secondsToGo, bytesPerSecond);
  // An empty text means no estimate, and the last one stays visible.
  if (!remaining.empty()) SetItemText(IDC_FILE_TIME_LEFT, remaining);
  for (int id : {IDC_FILE_PROGRESS, IDC_FILE_BYTES, IDC_FILE_TIME_LEFT, IDC_CURRENT_DOWNLOAD}) RedrawItem(id);
}

void CUpdateDlg::Finish(bool success) {
  SetSuccessFlag(success);
  // Only the controls of the current file are hidden; the overall progress stays until
  // DownloadSelectedUpdates has left its loop.
  for (int id : {IDC_FILE_TIME_LEFT, IDC_FILE_BYTES, IDC_FILE_PROGRESS, IDC_CURRENT_DOWNLOAD}) ShowItem(id, false);
}

}  // namespace mivora::updates
