#include "internet/wait_hook.h"

namespace zyvo::internet {
namespace {

thread_local std::function<void()> waitWork;
thread_local bool working = false;

}  // namespace

WhileWaiting::WhileWaiting(std::function<void()> work) : previous_(std::move(waitWork)) {
  waitWork = std::move(work);
}

WhileWaiting::~WhileWaiting() { waitWork = std::move(previous_); }

void RunWaitWork() {
  if (!waitWork || working) return;
  working = true;
  waitWork();
  working = false;
}

}  // namespace zyvo::internet
