// Where state lives. Every folder comes from the environment first, so that a
// process given HOME, the XDG variables, TMPDIR, ZYVO_MACHINE_ROOT and
// ZYVO_COMMON_FILES runs in a complete throw-away profile.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::folders {

// XDG_CONFIG_HOME, else $HOME/.config. Holds the user hive.
ZYVO_INTERNAL std::string UserConfig();
// XDG_DATA_HOME, else $HOME/.local/share. The application-data folder.
ZYVO_INTERNAL std::string UserData();
// XDG_CACHE_HOME, else $HOME/.cache.
ZYVO_INTERNAL std::string UserCache();
// XDG_RUNTIME_DIR, else a private folder /tmp/zyvo-runtime-UID (mode 0700).
ZYVO_INTERNAL std::string UserRuntime();
// The documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs, else $HOME/Documents.
ZYVO_INTERNAL std::string Documents();
// TMPDIR, else /tmp.
ZYVO_INTERNAL std::string Temporary();
// ZYVO_MACHINE_ROOT, else /var/lib/zyvo. Holds the machine hive.
ZYVO_INTERNAL std::string MachineRoot();
// The shared program files folder: ZYVO_COMMON_FILES, else the "common" folder
// beside the lib folder that holds this runtime (build/common in a build tree).
ZYVO_INTERNAL std::string CommonFiles();
// The folder that holds the platform runtime library itself.
ZYVO_INTERNAL std::string RuntimeLibraryFolder();

// Creates the folder and its missing parents with the given mode; true when it
// exists as a folder afterwards.
ZYVO_INTERNAL bool EnsureFolder(const std::string& path, unsigned mode = 0700);
// A folder of the caller's own in a place others may write to (the shared
// temporary folder): made with mode 0700 when missing, and true only when it
// is a folder itself (not a link to one), belongs to the caller and cannot be
// written by group or others, so no one else can plant entries in it.
ZYVO_INTERNAL bool EnsurePrivateFolder(const std::string& path);

}  // namespace zyvo::folders
