/*
 * Routes each progress report either to the host's callback or to a dialog the sink owns. Start,
 * Update and Finish first try ForwardToClient, and its false return sends them to dialog_. Start
 * resets both flags for the new transfer, Update turns the answer into the continue flag, and
 * Finish stores the outcome and drops the dialog.
 */
#include "progress/progress_sink.h"

#include <type_traits>

#include "progress/progress_dialog.h"
#include "ui/dialog_window.h"
#include "zyvo/com_ptr.h"

namespace mivora::progress {
namespace {

// Calls call with the client callback, whichever of the two interfaces it
// is; false when there is none.
template <class ClientCallback, class Call>
bool ForwardToClient(const ClientCallback& client, const Call& call) {
  return std::visit(
      [&](auto alternative) {
        if constexpr (std::is_pointer_v<decltype(alternative)>) {
          call(alternative);
          return true;
        } else {
          return false;
        }
      },
      client);
}

}  // namespace

CWinInetCallback::CWinInetCallback(TransferAnimation animation, SinkFlagLocks& locks)
    : animation_(animation), locks_(locks) {}

// Defined here because destroying dialog_ needs the complete CWinInetDlg, which the header only
// declares.
CWinInetCallback::~CWinInetCallback() = default;

void CWinInetCallback::SetClientCallback(IDownloadCallback* client) {
  // Null becomes the empty alternative: a stored null pointer would count as a client in
  // ForwardToClient and be called through.
  client_ = client ? ClientCallback(client) : ClientCallback();
}

void CWinInetCallback::SetClientCallback(IUploadCallback* client) {
  client_ = client ? ClientCallback(client) : ClientCallback();
}

void CWinInetCallback::Start(const std::u16string& url, const std::u16string& target, LONG totalBytes) {
  SetContinueFlag(true);
  SetSuccessFlag(false);
  const zyvo::Bstr urlText(url);
  const zyvo::Bstr targetText(target);
  if (ForwardToClient(client_, [&](auto* client) { client->Start(urlText.Get(), targetText.Get(), totalBytes); })) {
    return;
  }
  dialog_ = std::make_unique<CWinInetDlg>(animation_ == TransferAnimation::Download);
  if (!label_.empty()) dialog_->SetLabel(label_);
  dialog_->Create(zyvo::ui::GetActiveWindow());
  dialog_->Start(url, target, totalBytes);
  dialog_->UpdateWindow();
}

void CWinInetCallback::Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, bool& continueTransfer) {
  // Preset so that a client that leaves the answer untouched lets the transfer go on.
  VARIANT_BOOL answer = VARIANT_TRUE;
  const bool forwarded = ForwardToClient(
      client_, [&](auto* client) { client->Update(bytesDone, secondsToGo, bytesPerSecond, &answer); });
  if (!forwarded) {
    if (!dialog_) return;
    dialog_->Update(bytesDone, secondsToGo, bytesPerSecond, &answer);
  }
  // VARIANT_TRUE is -1, so a client that answers 1 stops the transfer.
  continueTransfer = answer == VARIANT_TRUE;
  SetContinueFlag(continueTransfer);
}

void CWinInetCallback::Finish(bool success) {
  SetSuccessFlag(success);
  const VARIANT_BOOL stored = SuccessFlag() ? VARIANT_TRUE : VARIANT_FALSE;
  // The dialog is dropped only when no client took the report, so the callback must stay the same
  // from Start to Finish.
  if (!ForwardToClient(client_, [&](auto* client) { client->Finish(stored); })) dialog_.reset();
}

bool CWinInetCallback::ContinueFlag() const {
  std::lock_guard<std::mutex> guard(locks_.continueLock);
  return continue_;
}

bool CWinInetCallback::SuccessFlag() const {
  std::lock_guard<std::mutex> guard(locks_.successLock);
  return success_;
}

void CWinInetCallback::SetContinueFlag(bool value) {
  std::lock_guard<std::mutex> guard(locks_.continueLock);
  continue_ = value;
}

void CWinInetCallback::SetSuccessFlag(bool value) {
  std::lock_guard<std::mutex> guard(locks_.successLock);
  success_ = value;
}

}  // namespace mivora::progress
