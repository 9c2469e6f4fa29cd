// The results in the program's window (template IDD_CONNECTION_TEST): each
// test's line fills in as its result arrives. Close, Escape or the close box
// end the window; while a test runs that takes effect once it has finished.
#pragma once

#include "result_view.h"
#include "ui/dialog.h"

namespace mivora::connection_test {

class ResultWindow final : public ResultView, private zyvo::ui::Dialog {
 public:
  // Makes and shows the window; false when it cannot be made.
  bool Open();

  void Running(Step step) override;
  void Show(Step step, const std::string& text) override;
  void Finished(bool everyTestRan) override;
  bool StopWanted() override;
  void WaitUntilClosed() override;

 private:
  void OnCommand(int id, int notification) override;

  bool closed_ = false;
};

}  // namespace mivora::connection_test
