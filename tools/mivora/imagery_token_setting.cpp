/*
 * Checks whether the current user could write the machine root and stores the imagery token under
 * the web context's credential key.
 */
#include "imagery_token_setting.h"

#include <unistd.h>

#include <filesystem>

#include "folders/known_folders.h"
#include "imagery_token.h"
#include "net/web_context.h"
#include "runtime/utf.h"

namespace mivora {

bool MachineRootWritable() {
  // The root may not exist yet, so the nearest existing folder above it is tested: if /a/b is
  // missing, /a decides. Creating entries there takes both write and search permission.
  std::filesystem::path folder = zyvo::folders::MachineRoot();
  std::error_code ec;
  while (!std::filesystem::exists(folder, ec) && folder.has_relative_path()) folder = folder.parent_path();
  return access(folder.c_str(), W_OK | X_OK) == 0;
}

HRESULT StoreImageryTokenSetting(const std::string& token) {
  return zyvo::components::StoreImageryToken(zyvo::Utf16ToUtf8(net::MakeWebContext().credentialKey), token);
}

}  // namespace mivora
