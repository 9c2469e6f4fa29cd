// The process's cancel flag for network waits (InternetCancelWaits), and how
// often a wait wakes to look at it.
#pragma once

namespace zyvo::internet {

// The longest a network wait sleeps before it looks at the flag again.
inline constexpr int kWakeMilliseconds = 250;

// Whether InternetCancelWaits asked every wait to end.
bool WaitsCancelled();

}  // namespace zyvo::internet
