// MivoraConnectionTest: the connection test program of the product family,
// which the sign-in dialog's "Trouble Connecting?" starts without arguments.
// It tests the way to the portal with the library's ConnectionTest class and
// shows the results in a window when the user interface has a display, else
// on standard output. Exit status: 0 when every test ran, 1 when the class
// cannot be created, 3 when the user closed the window before the end.
#include <iostream>

#include "MivoraFileHelper.h"
#include "result_text.h"
#include "result_window.h"
#include "runtime/status_names.h"
#include "runtime/utf.h"
#include "test_run.h"
#include "ui/backend.h"
#include "ui/message_box.h"
#include "zyvo/com_ptr.h"

namespace {

constexpr int kExitOk = 0, kExitFailed = 1, kExitStopped = 3;

// How long the main thread waits for results before it looks at the user's
// input again.
constexpr int kInputPollMilliseconds = 50;

int RunWith(mivora::connection_test::ResultView& view, zyvo::ComPtr<IConnectionTest> test) {
  mivora::connection_test::TestRun run(std::move(test));
  while (!run.ShowArrivals(view, kInputPollMilliseconds)) {
    if (view.StopWanted()) {
      // The window is gone for the user; the test that runs ends on its own.
      run.Stop();
      view.Finished(false);
      run.Join();
      return kExitStopped;
    }
  }
  view.Finished(true);
  view.WaitUntilClosed();
  return kExitOk;
}

}  // namespace

int main() {
  using namespace mivora::connection_test;
  const bool windowed = zyvo::ui::CurrentBackend().name() != "headless";
  zyvo::ComPtr<IConnectionTest> test;
  const HRESULT hr = zyvo::CreateInstance(CLSID_ConnectionTest, &test);
  if (FAILED(hr)) {
    const std::string text = "The connection test of Mivora Online is not available (" +
                             zyvo::DescribeStatus(hr) + "); the library may not be registered.";
    if (windowed)
      zyvo::ui::MessageBox(nullptr, zyvo::Utf8ToUtf16(text), u"Mivora Connection Test", zyvo::ui::MB_ICONERROR);
    else
      std::cerr << "MivoraConnectionTest: " << text << "\n";
    return kExitFailed;
  }
  if (windowed) {
    ResultWindow window;
    if (window.Open()) return RunWith(window, std::move(test));
  }
  ResultText text;
  return RunWith(text, std::move(test));
}
