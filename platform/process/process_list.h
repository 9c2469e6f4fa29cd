// The running processes of the machine and the module names they run, as
// /proc shows them to the caller.
#pragma once

#include <string>
#include <vector>

#include "runtime/internal_api.h"

namespace zyvo::process {

struct RunningProcess {
  int id = 0;
  // The file name of the program the process runs: the last step of its
  // executable's path (/proc/PID/exe), else, where that cannot be read (a
  // kernel thread, another user's process), its command name (/proc/PID/comm,
  // at most 15 bytes).
  std::string moduleName;
};

// Every process of the moment, in no particular order, however many there
// are. A process that ends while it is read, or whose names cannot be read at
// all, is left out.
ZYVO_INTERNAL std::vector<RunningProcess> ListProcesses();

}  // namespace zyvo::process
