// The transfer callback of the command line, for downloads and uploads alike
// (the two callback interfaces have the same three methods): a progress line
// on the terminal (only when standard error is one) with bytes, rate and
// remaining time, and Ctrl-C as the way to cancel.
#pragma once

#include <string>

#include "MivoraFileHelper.h"

namespace mivora {

class TerminalProgress final : public IDownloadCallback, public IUploadCallback {
 public:
  // Installs the Ctrl-C handler for the object's lifetime.
  TerminalProgress();
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // Lives on the stack of the command: the counts are not the object's lifetime.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT Start(BSTR bsURL, BSTR bsTarget, LONG lBytes) override;
  HRESULT Finish(VARIANT_BOOL bSuccess) override;
  HRESULT Update(LONG lBytesDone, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond,
                 VARIANT_BOOL* bContinue) override;

 private:
  void Draw(const std::string& line);

  bool drawing_;
  // Ctrl-C came and the transfer was asked to stop: an unsuccessful end is
  // then a cancellation, otherwise a failure.
  bool cancelled_ = false;
  LONG total_ = -1;
  std::size_t lastWidth_ = 0;
};

}  // namespace mivora
