// Textual key paths as people write them: "HKCU\Software\X".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"
#include "zyvo/registry.h"

namespace zyvo {

struct RegistryPath {
  HKEY root;
  std::string subKey;  // UTF-8, after the first backslash; empty for the root itself
};

// Splits "ROOT\rest". ROOT is HKCU, HKLM, HKCR or HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, in any case. Nothing for any other root.
ZYVO_INTERNAL std::optional<RegistryPath> ParseRegistryPath(std::string_view text);

}  // namespace zyvo
