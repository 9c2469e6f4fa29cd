/*
 * Turns a textual key path into a root handle and a subkey by cutting it at the first backslash
 * and matching the front part against a fixed table.
 */
#include "registry/reg_path.h"

#include <strings.h>

namespace zyvo {
namespace {

struct RootName {
  const char* shortName;
  const char* longName;
  HKEY root;
};

}  // namespace

std::optional<RegistryPath> ParseRegistryPath(std::string_view text) {
  static const RootName kRoots[] = {
      {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
  };
  const std::size_t slash = text.find('\\');
  const std::string rootName(text.substr(0, slash));
  // Without a backslash the whole text is the root name, so "HKLM" gives an empty subkey, just as
  // "HKLM\" does.
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  for (const RootName& r : kRoots) {
    if (strcasecmp(rootName.c_str(), r.shortName) == 0 || strcasecmp(rootName.c_str(), r.longName) == 0)
      return RegistryPath{r.root, std::string(rest)};
  }
  return std::nullopt;
}

}  // namespace zyvo
