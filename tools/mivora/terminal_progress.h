// The transfer callback of the command line, for downloads and uploads alike
// (the two callback interfaces have the same three methods): a progress line
// on the terminal (only when standard error is one) with bytes, rate and
// remaining time, and Ctrl-C as the way to cancel: it stops the transfer at
// its next progress report and ends the network waits of the process at once.
#pragma once

#include <csignal>
#include <string>

#include "MivoraFileHelper.h"
#include "zyvo/unknown.h"

namespace mivora {

// Lives on the stack of the command: references are not its lifetime.
class TerminalProgress final : public zyvo::Unowned<TerminalProgress, IDownloadCallback, IUploadCallback> {
 public:
  // Installs the Ctrl-C handler for the object's lifetime; the handler it
  // replaced is called too, and is put back afterwards.
  TerminalProgress();
  ~TerminalProgress();
  // Whether Ctrl-C came while the object lived.
  bool Interrupted() const;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  HRESULT Start(BSTR bsURL, BSTR bsTarget, LONG lBytes) override;
  HRESULT Finish(VARIANT_BOOL bSuccess) override;
  HRESULT Update(LONG lBytesDone, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond,
                 VARIANT_BOOL* bContinue) override;

 private:
  void Draw(const std::string& line);

  bool drawing_;
  void (*replacedHandler_)(int) = SIG_DFL;
  // Ctrl-C came and the transfer was asked to stop: an unsuccessful end is
  // then a cancellation, otherwise a failure.
  bool cancelled_ = false;
  LONG total_ = -1;
  std::size_t lastWidth_ = 0;
};

}  // namespace mivora
