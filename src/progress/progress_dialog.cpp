#include "progress/progress_dialog.h"

#include <algorithm>
#include <cstdint>

#include "frame/message_text.h"
#include "locale/resource_module.h"
#include "progress/text_format.h"
#include "resource_ids.h"

namespace mivora::progress {
namespace {

// The clips of the animation control (resources/animations).
inline constexpr UINT kDownloadClip = 201;
inline constexpr UINT kUploadClip = 280;
inline constexpr int kProgressStep = 512;

// Where the template and the clips come from: the localized resource library,
// which finds what it does not carry in the built-in resources behind it.
HMODULE ResourceModule() { return CurrentResourceModule().current(); }

std::u16string Decimal(long long n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

CWinInetDlg::CWinInetDlg(bool download) : download_(download) {}

CWinInetDlg::~CWinInetDlg() {
  ShowWindow(false);
  DestroyWindow();
}

bool CWinInetDlg::Create(HWND parent) {
  return Dialog::Create(ResourceModule(), IDD_ONLINE_TRANSFER, parent);
}

bool CWinInetDlg::OnInitDialog() {
  CenterWindow();
  if (!label_.empty()) SetItemText(IDC_TRANSFER_HEADLINE, label_);
  const UINT clip = download_ ? kDownloadClip : kUploadClip;
  if (OpenAnimation(IDC_TRANSFER_ANIMATION, ResourceModule(), clip)) PlayAnimation(IDC_TRANSFER_ANIMATION, 0, -1, -1);
  return true;
}

void CWinInetDlg::OnCommand(int id, int notification) {
  if (id == zyvo::ui::IDCANCEL && notification == zyvo::ui::BN_CLICKED) cancelRequested_ = true;
}

void CWinInetDlg::Start(const std::u16string& url, const std::u16string& target, LONG totalBytes) {
  total_ = std::max<LONG>(totalBytes, 0);
  ShowItem(IDC_TRANSFER_PROGRESS, true);
  if (total_ == 0) {
    ShowItem(IDC_TRANSFER_PROGRESS, false);
    ShowItem(IDC_TRANSFER_TIME_LEFT, false);
  } else {
    SetProgressRange(IDC_TRANSFER_PROGRESS, 0, total_);
    SetProgressStep(IDC_TRANSFER_PROGRESS, kProgressStep);
    groupedTotal_ = FormatGroupedNumber(total_);
    ShowItem(IDC_TRANSFER_TIME_LEFT, true);
  }
  // One of the two byte texts is shown: the one-line text for a known size,
  // the two-line text with the speed for an unknown one.
  ShowItem(total_ < 1 ? IDC_TRANSFER_BYTES : IDC_TRANSFER_BYTES_UNKNOWN_SIZE, false);
  ShowWindow(true);
}

void CWinInetDlg::Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, VARIANT_BOOL* continueTransfer) {
  *continueTransfer = VARIANT_TRUE;
  if (cancelRequested_) {
    *continueTransfer = VARIANT_FALSE;
    return;
  }
  const bool sizeKnown = total_ > 0;
  const int bytesText = sizeKnown ? IDC_TRANSFER_BYTES : IDC_TRANSFER_BYTES_UNKNOWN_SIZE;
  const std::u16string done = FormatGroupedNumber(bytesDone);
  if (sizeKnown) {
    SetProgressPosition(IDC_TRANSFER_PROGRESS, bytesDone);
    // Truncated, never rounded up; exact in 64 bits, where a double would
    // make 29 of 100 into 28.999... percent.
    const std::int64_t percent = std::int64_t{bytesDone} * 100 / total_;
    SetCaption(FormatMessageText(LoadResString(IDS_TRANSFERRING_PERCENT), {Decimal(percent)}));
    SetItemText(bytesText, FormatMessageText(LoadResString(IDS_PROCESSED_OF_TOTAL), {done, groupedTotal_}));
    SetItemText(IDC_TRANSFER_TIME_LEFT, FormatRemainingTime(secondsToGo, bytesPerSecond));
    RedrawItem(IDC_TRANSFER_PROGRESS);
    RedrawItem(IDC_TRANSFER_TIME_LEFT);
  } else {
    SetItemText(bytesText,
                FormatMessageText(LoadResString(IDS_PROCESSED_UNKNOWN_SIZE), {done, Decimal(bytesPerSecond / 1024)}));
  }
  RedrawItem(bytesText);
  RedrawItem(IDC_TRANSFER_ANIMATION);
}

}  // namespace mivora::progress
