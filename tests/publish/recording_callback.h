// A host's upload callback that records each call with the time of the
// test clock, and can answer "stop" at a given Update.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "MivoraFileHelper.h"
#include "clock/test_clock.h"
#include "zyvo/com_ptr.h"
#include "zyvo/unknown.h"

namespace mivora::publish::testing {

// Plays the host's side of an upload: Start, Update and Finish each append one Call to a shared
// list, stamped through Seconds() from the test clock, and Order() condenses that list into phase
// letters. A test sets cancelAtUpdate before the upload and reads the record afterwards. The clock
// is held by reference, so it must outlive this object.
class RecordingCallback final : public zyvo::Unowned<RecordingCallback, IUploadCallback> {
 public:
  explicit RecordingCallback(const zyvo::clock::TestClock& clock) : clock_(clock) {}

  struct Call {
    char what;  // 'S' start, 'U' update, 'F' finish
    // Their meaning follows what: 'S' keeps the total bytes in a, 'U' keeps bytes done, seconds to
    // go and bytes per second, 'F' keeps 1 or 0 in a.
    LONG a = 0, b = 0, c = 0;
    double seconds = 0;
  };
  HRESULT Start(BSTR bsURL, BSTR bsSource, LONG lBytes) override {
    calls.push_back({'S', lBytes, 0, 0, Seconds()});
    startText = zyvo::Bstr(zyvo::BstrView(bsURL)).Utf8();
    startSource = zyvo::Bstr(zyvo::BstrView(bsSource)).Utf8();
    return S_OK;
  }
  HRESULT Finish(VARIANT_BOOL bSuccess) override {
    calls.push_back({'F', bSuccess == VARIANT_TRUE ? 1 : 0, 0, 0, Seconds()});
    return S_OK;
  }
  HRESULT Update(LONG done, LONG secondsToGo, LONG bytesPerSecond, VARIANT_BOOL* bContinue) override {
    calls.push_back({'U', done, secondsToGo, bytesPerSecond, Seconds()});
    *bContinue = cancelAtUpdate && ++updates >= cancelAtUpdate ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  // Runs of one letter collapse, so S, U, U, U, F gives "SUF" however many updates came.
  std::string Order() const {
    std::string order;
    for (const Call& c : calls)
      if (order.empty() || order.back() != c.what) order += c.what;
    return order;
  }
  double Seconds() const { return std::chrono::duration<double>(clock_.Now()).count(); }

  std::vector<Call> calls;
  std::string startText, startSource;
  // 0 never stops the upload; N answers "stop" at the Nth Update and at those after it.
  int cancelAtUpdate = 0;
  // Counted only while cancelAtUpdate is non-zero, because the && in Update ends before the
  // increment otherwise.
  int updates = 0;

 private:
  const zyvo::clock::TestClock& clock_;
};

}  // namespace mivora::publish::testing
