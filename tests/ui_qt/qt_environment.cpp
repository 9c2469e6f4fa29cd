// The whole test program runs in one throw-away profile and with Qt's
// offscreen platform: the back end's application object is made once and
// outlives every test, so both must stay until the program ends. The back
// end is chosen before any test, so that the tests' own Qt objects (timers,
// event loops) have their application.
#include <gtest/gtest.h>

#include <memory>

#include "temp_profile.h"
#include "ui/backend.h"

namespace {

class OffscreenQt final : public ::testing::Environment {
 public:
  void SetUp() override {
    profile_ = std::make_unique<zyvo::testing::TempProfile>();
    profile_->Set("QT_QPA_PLATFORM", "offscreen");
    profile_->Set("ZYVO_UI", "qt");
    zyvo::ui::CurrentBackend();
  }

 private:
  std::unique_ptr<zyvo::testing::TempProfile> profile_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new OffscreenQt);

}  // namespace
