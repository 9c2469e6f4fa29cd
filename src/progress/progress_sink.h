// The progress sink: the one contract through which every long transfer of the
// library reports its progress, and the behaviour that the library's sink
// classes share. A transfer loop calls it on the caller's thread: Start once
// (before the first Update), Update at each progress tick, Finish at the end
// (only after Start). One sink object may run several transfers in turn.
//
// A sink forwards the reports to the host's client callback when it has one
// (an IDownloadCallback or an IUploadCallback), and otherwise shows the
// library's own modeless progress dialog (CWinInetDlg) from Start to Finish.
// A sink that has neither (Update or Finish without Start) does nothing.
//
// Threads: a sink and its dialog live on the thread that runs the transfer.
// Only the continue and success flags may be read from elsewhere: each is
// read and written under a lock of its own, and the two locks are shared by
// all objects of one sink class (FlagLocksOf<Class>()).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "MivoraFileHelper.h"
#include "zyvo/types.h"

namespace mivora::progress {

class CWinInetDlg;

// Which animation the sink's own dialog plays.
enum class TransferAnimation { Download, Upload };

struct SinkFlagLocks {
  std::mutex continueLock;
  std::mutex successLock;
};

// The flag locks shared by all objects of the class Sink.
template <class Sink>
SinkFlagLocks& FlagLocksOf() {
  static SinkFlagLocks locks;
  return locks;
}

class CWinInetCallback {
 public:
  // Announces a transfer: continue becomes true and success false. With a
  // client callback, its Start gets the same values; without one, a fresh
  // progress dialog (with the label, when there is one) is made over the
  // thread's active window and shown at once. totalBytes <= 0: the size is
  // not known.
  virtual void Start(const std::u16string& url, const std::u16string& target, LONG totalBytes);
  // Stores success. With a client callback, its Finish gets it; otherwise the
  // dialog, if any, is hidden, destroyed and forgotten.
  virtual void Finish(bool success);
  // continueTransfer is true on entry; the sink sets it to false to stop the
  // transfer: when the client callback answers anything but VARIANT_TRUE, or
  // when the dialog's Cancel was clicked. The answer is also kept as the
  // continue flag. Without client callback and dialog, nothing changes.
  virtual void Update(LONG bytesDone, LONG secondsToGo, LONG bytesPerSecond, bool& continueTransfer);

  // The host's callback, or null for the sink's own dialog. Not reference
  // counted: the caller keeps it alive while a transfer runs.
  void SetClientCallback(IDownloadCallback* client);
  void SetClientCallback(IUploadCallback* client);
  // The headline of the sink's own dialog; empty keeps the template's.
  void SetLabel(std::u16string label) { label_ = std::move(label); }
  const std::u16string& label() const { return label_; }

  // Both start true when the object is made.
  bool ContinueFlag() const;
  bool SuccessFlag() const;

 protected:
  // locks: FlagLocksOf<DerivedClass>().
  CWinInetCallback(TransferAnimation animation, SinkFlagLocks& locks);
  ~CWinInetCallback();
  CWinInetCallback(const CWinInetCallback&) = delete;
  CWinInetCallback& operator=(const CWinInetCallback&) = delete;

  void SetContinueFlag(bool value);
  void SetSuccessFlag(bool value);

 private:
  using ClientCallback = std::variant<std::monostate, IDownloadCallback*, IUploadCallback*>;

  TransferAnimation animation_;
  SinkFlagLocks& locks_;
  ClientCallback client_;
  std::unique_ptr<CWinInetDlg> dialog_;
  std::u16string label_;
  bool continue_ = true;  // under locks_.continueLock
  bool success_ = true;   // under locks_.successLock
};

}  // namespace mivora::progress
