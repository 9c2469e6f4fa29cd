/*
 * Shows the results in a dialog whose pending messages are dispatched by StopWanted and
 * WaitUntilClosed. Open has to succeed before the other calls have controls to fill. Closing
 * arrives in OnCommand, which sets closed_, the flag both of those loops read.
 */
#include "result_window.h"

#include "connection_test_ids.h"
#include "resources/resources.h"
#include "runtime/utf.h"
#include "zyvo/clock.h"

// The program's own resources (connection_test.rc), compiled in.
extern "C" const zyvo::resources::ResourceDirectory ZyvoResourceDirectory;

namespace mivora::connection_test {
namespace {

// How often the window looks for input while it waits to be closed.
constexpr DWORD kInputPollMilliseconds = 50;

int ResultControl(Step step) {
  switch (step) {
    case Step::Ping: return IDC_PING_RESULT;
    case Step::TraceRoute: return IDC_ROUTE_RESULT;
    case Step::SpeedTest: return IDC_SPEED_RESULT;
    // Without a default label the compiler can still warn about a Step that has no case here.
    case Step::ProxyTest: break;
  }
  return IDC_PROXY_RESULT;
}

// A multi-line edit breaks its lines at CR LF.
std::u16string WithLineBreaks(const std::string& text) {
  std::string lines;
  for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return zyvo::Utf8ToUtf16(lines);
}

}  // namespace

bool ResultWindow::Open() {
  const zyvo::resources::DialogTemplate* source =
      zyvo::resources::FindDialogTemplate(ZyvoResourceDirectory, IDD_CONNECTION_TEST);
  if (!source || !Create(*source, nullptr)) return false;
  CenterWindow();
  ShowWindow(true);
  SetForegroundWindow();
  return true;
}

void ResultWindow::Running(Step step) {
  SetItemText(ResultControl(step), u"running...");
  // Paints at once instead of leaving the new text to a later paint message.
  UpdateWindow();
}

void ResultWindow::Show(Step step, const std::string& text) {
  SetItemText(ResultControl(step), WithLineBreaks(text));
  UpdateWindow();
}

void ResultWindow::Finished(bool everyTestRan) {
  SetItemText(IDC_TEST_HEADLINE, everyTestRan ? u"All tests have run." : u"Stopped.");
  UpdateWindow();
}

bool ResultWindow::StopWanted() {
  // Empties the queue without waiting. closed_ is tested first, so no further message is
  // dispatched once one of them has closed the window.
  while (!closed_ && zyvo::ui::DispatchOnePendingMessage()) {
  }
  return closed_;
}

void ResultWindow::WaitUntilClosed() {
  // Sleeps only when the queue is empty, so a burst of input is handled without a pause between
  // messages.
  while (!closed_)
    if (!zyvo::ui::DispatchOnePendingMessage()) Sleep(kInputPollMilliseconds);
}

void ResultWindow::OnCommand(int id, int notification) {
  if (id != zyvo::ui::IDCANCEL || notification != zyvo::ui::BN_CLICKED) return;
  closed_ = true;
  EndDialog(zyvo::ui::IDCANCEL);
}

}  // namespace mivora::connection_test
