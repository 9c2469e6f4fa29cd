// The results on standard output, one line (or block) per test as it arrives.
#pragma once

#include "result_view.h"

namespace mivora::connection_test {

class ResultText final : public ResultView {
 public:
  ResultText();
  void Running(Step step) override {}
  void Show(Step step, const std::string& text) override;
  void Finished(bool everyTestRan) override;
  bool StopWanted() override { return false; }
  void WaitUntilClosed() override {}
};

}  // namespace mivora::connection_test
