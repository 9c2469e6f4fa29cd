#include "terminal_progress.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include "zyvo/internet.h"

namespace mivora {
namespace {

std::atomic<bool> interrupted{false};
// The handler that was there before, which hears of Ctrl-C too (mivora
// demo stops its tour with it); SIG_DFL when there was none of its own.
std::atomic<void (*)(int)> outerHandler{SIG_DFL};

// Also ends every network wait of the process within a quarter second, so
// Ctrl-C acts while a connect or a read waits, before any progress report.
extern "C" void OnInterrupt(int signal) {
  interrupted = true;
  InternetCancelWaits(TRUE);
  if (const auto outer = outerHandler.load(); outer != SIG_DFL && outer != SIG_IGN) outer(signal);
}

std::string Amount(double bytes) {
  const char* units[] = {"B", "KiB", "MiB", "GiB"};
  int unit = 0;
  while (bytes >= 1024 && unit < 3) bytes /= 1024, ++unit;
  char text[32];
  std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, units[unit]);
  return text;
}

std::string Bar(double fraction) {
  constexpr int kWidth = 24;
  const int filled = static_cast<int>(fraction * kWidth);
  return "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "]";
}

}  // namespace

TerminalProgress::TerminalProgress() : drawing_(isatty(STDERR_FILENO)) {
  interrupted = false;
  InternetCancelWaits(FALSE);
  replacedHandler_ = std::signal(SIGINT, OnInterrupt);
  if (replacedHandler_ != OnInterrupt) outerHandler = replacedHandler_;
}

bool TerminalProgress::Interrupted() const { return interrupted; }

TerminalProgress::~TerminalProgress() {
  std::signal(SIGINT, replacedHandler_);
  if (replacedHandler_ != OnInterrupt) outerHandler = SIG_DFL;
}

HRESULT TerminalProgress::Start(BSTR, BSTR, LONG lBytes) {
  total_ = lBytes;
  return S_OK;
}

HRESULT TerminalProgress::Update(LONG done, LONG secondsToGo, LONG bytesPerSecond, VARIANT_BOOL* bContinue) {
  if (interrupted) cancelled_ = true;
  if (bContinue) *bContinue = cancelled_ ? VARIANT_FALSE : VARIANT_TRUE;
  std::string line;
  if (total_ > 0) {
    const double fraction = static_cast<double>(done) / total_;
    line = Bar(fraction > 1 ? 1 : fraction) + " " + std::to_string(static_cast<int>(fraction * 100)) + "%  " +
           Amount(done) + " of " + Amount(total_);
  } else {
    line = Amount(done);
  }
  line += "  " + Amount(bytesPerSecond) + "/s";
  if (secondsToGo >= 0) line += "  about " + std::to_string(secondsToGo) + " s left";
  Draw(line);
  return S_OK;
}

HRESULT TerminalProgress::Finish(VARIANT_BOOL bSuccess) {
  // Ctrl-C may have ended a network wait before any report saw it.
  if (interrupted) cancelled_ = true;
  if (bSuccess == VARIANT_TRUE && total_ > 0) Draw(Bar(1) + " 100%  " + Amount(total_) + " of " + Amount(total_));
  if (drawing_ && lastWidth_) {
    std::fputs(bSuccess == VARIANT_TRUE ? "\n" : cancelled_ ? "  cancelled\n" : "  failed\n", stderr);
  }
  // A transfer's end told once more (the package helper does) draws nothing.
  total_ = -1;
  lastWidth_ = 0;
  return S_OK;
}

void TerminalProgress::Draw(const std::string& line) {
  if (!drawing_) return;
  const std::size_t pad = lastWidth_ > line.size() ? lastWidth_ - line.size() : 0;
  std::fprintf(stderr, "\r%s%s", line.c_str(), std::string(pad, ' ').c_str());
  std::fflush(stderr);
  lastWidth_ = line.size();
}

}  // namespace mivora
