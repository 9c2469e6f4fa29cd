/*
 * Picks the program to open a file with: it collects installation folders from the enumerator,
 * then looks on disk for a program that can be run. An enumerator that cannot be created or run
 * gives an empty map, so the caller gets nothing instead of an error code.
 */
#include "product_application.h"

#include <unistd.h>

#include <map>

#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace zyvo::filehandler {
namespace {

constexpr LONG kCorvel = 1;
constexpr LONG kVoyel = 4;
constexpr const char* kApplications[] = {"/bin/Plotra", "/bin/Qx"};

// The installation folder of the newest version of each product code. The
// enumerator lists versions in ascending order, so the last one wins.
std::map<LONG, std::string> NewestInstallFolders() {
  std::map<LONG, std::string> folders;
  ComPtr<IInstalledProductEnumerator> enumerator;
  if (FAILED(CreateInstance(CLSID_InstalledProductEnumerator, &enumerator)) || FAILED(OleRun(enumerator.Get())))
    return folders;
  ComPtr<IEnumInstalledProducts> products;
  if (FAILED(enumerator->EnumProducts(products.GetAddressOf()))) return folders;
  LONG code = 0;
  Bstr version, folder;
  while (products->Next(&code, version.Out(), folder.Out()) == S_OK) folders[code] = folder.Utf8();
  return folders;
}

}  // namespace

std::optional<std::string> ProductApplication() {
  const std::map<LONG, std::string> folders = NewestInstallFolders();
  // Product order outranks program order: /bin/Qx of product 1 is tried before /bin/Plotra of
  // product 4.
  for (LONG product : {kCorvel, kVoyel}) {
    const auto found = folders.find(product);
    if (found == folders.end()) continue;
    for (const char* application : kApplications) {
      const std::string path = found->second + application;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
  }
  return std::nullopt;
}

}  // namespace zyvo::filehandler
