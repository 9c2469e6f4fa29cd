// What a thread does while its internet calls wait for the network: while a
// WhileWaiting lives, every wait of the calling thread's requests (connecting,
// sending, waiting for the reply, reading the body) runs its work each time it
// wakes, at least every kWakeMilliseconds (internet/cancel_waits.h), on that
// thread. A caller whose window must keep answering during a request
// dispatches its pending message there.
//
// One per thread at a time counts: a nested WhileWaiting replaces the outer
// one until it goes. Work that itself makes a request and waits does not run
// again inside its own wait.
#pragma once

#include <functional>

#include "runtime/internal_api.h"

namespace zyvo::internet {

class ZYVO_INTERNAL WhileWaiting {
 public:
  explicit WhileWaiting(std::function<void()> work);
  ~WhileWaiting();
  WhileWaiting(const WhileWaiting&) = delete;
  WhileWaiting& operator=(const WhileWaiting&) = delete;

 private:
  std::function<void()> previous_;
};

// Called by the waits of the internet functions once per wake.
void RunWaitWork();

}  // namespace zyvo::internet
