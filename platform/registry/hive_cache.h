// Where the hives live and how a process uses them: one connection per hive
// and process, opened on first use, serialised by a mutex, and reopened when
// the environment points the hive somewhere else (a test switching profiles).
#pragma once

#include <functional>
#include <string>

#include "registry/hive_session.h"

namespace zyvo::registry {

enum class HiveKind { User, Machine };
enum class HiveAccess { Read, Write };

// $XDG_CONFIG_HOME/zyvo/registry.db or $ZYVO_MACHINE_ROOT/registry.db.
std::string HivePath(HiveKind kind);

// Runs work inside one transaction on the hive and returns its result. A write
// creates the hive's folder and file when they are missing and commits only
// when work returns ERROR_SUCCESS; a read of a missing hive sees an empty one
// and creates nothing. A HiveFailure thrown by the hive ends the transaction
// without its changes and its code is returned.
LONG InHive(HiveKind kind, HiveAccess access, const std::function<LONG(HiveSession&)>& work);

// The busy timeout: ZYVO_REGISTRY_BUSY_MS when set to a number, else 5 seconds.
int BusyTimeoutMs();

}  // namespace zyvo::registry
