#include "net/service_uri_list.h"

#include <array>
#include <cstdio>

#include "credentials/sign_in_key.h"
#include "files/temp_files.h"
#include "net/download_to_file.h"
#include "net/web_address.h"
#include "net/web_context.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "xml/xml_document.h"

namespace mivora::net {
namespace {

std::array<std::u16string, kServiceUriSlotCount> slots;

// The slots' elements, in the order they are looked up.
struct SlotPath {
  ServiceUriSlot slot;
  const char* xpath;
};
constexpr SlotPath kSlotPaths[] = {
    {kUriBase, "//MivoraOnlineURIList/Base"},
    {kUriSecure, "//MivoraOnlineURIList/Secure"},
    {kUriBingAdaptor, "//MivoraOnlineURIList/BingAdaptor"},
    {kUriUpdate, "//MivoraOnlineURIList/Update"},
    {kUriPingTest, "//MivoraOnlineURIList/PingTest"},
    {kUriSpeedTest, "//MivoraOnlineURIList/SpeedTest"},
    {kUriBasemapQuery, "//MivoraOnlineURIList/BasemapQuery"},
};

// A longer location is unreadable: cutting it would fetch another address.
constexpr std::size_t kLocationLimit = 1024;
// A longer list file is unreadable.
constexpr std::size_t kListFileLimit = 1 << 20;

// Set while the list is being loaded: the list's own download must not lead
// back here (a refused download that would ask for a token, a token request
// that would need the Secure address).
bool loading = false;

// "HomeServerURIFile" from the machine hive, else the user hive, else the
// default; a value too long to read counts as not set.
std::u16string ListLocation() {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const zyvo::RegKey key = zyvo::RegKey::Open(root, credentials::kSignInKey);
    if (!key) continue;
    const std::optional<std::u16string> location = key.ReadString(u"HomeServerURIFile");
    if (location && location->size() <= kLocationLimit) return *location;
  }
  return DefaultServiceUriListLocation();
}

// Downloads a web location into a temporary file; empty when nothing arrived.
std::string DownloadList(const std::u16string& location) {
  const std::string file = zyvo::files::MakeTempFile("url");
  if (file.empty()) return "";
  std::u16string url = location;
  const std::u16string agent = u"Mivora URI Download Build " + zyvo::Utf8ToUtf16(MIVORA_BUILD_VERSION);
  DownloadToFile(MakeWebContext(), nullptr, agent, url, u"", 0, zyvo::Utf8ToUtf16(file), nullptr, false);
  if (std::FILE* probe = std::fopen(file.c_str(), "rb")) {
    std::fclose(probe);
    return file;
  }
  return "";
}

}  // namespace

const char16_t* DefaultServiceUriListLocation() { return u"" ZYVO_DEFAULT_URI_LIST; }

void LoadServiceUriList() {
  if (!slots[kUriBase].empty() || loading) return;
  loading = true;
  struct LoadingEnds {
    ~LoadingEnds() { loading = false; }
  } loadingEnds;
  const std::u16string location = ListLocation();

  std::string temporaryFile;
  std::string path;
  if (IsWebAddress(location)) {
    temporaryFile = DownloadList(location);
    if (temporaryFile.empty()) return;
    path = temporaryFile;
  } else {
    path = zyvo::Utf16ToUtf8(location);
  }

  zyvo::xml::Document document;
  if (document.LoadFile(path, kListFileLimit)) {
    const zyvo::xml::Node root = document.DocumentElement();
    for (const SlotPath& entry : kSlotPaths) {
      const zyvo::xml::Node text = root.SelectSingleNode(entry.xpath).FirstChild();
      if (text) slots[entry.slot] = text.Value();
    }
  }
  if (!temporaryFile.empty()) std::remove(temporaryFile.c_str());
}

bool GetServiceUri(int slot, std::u16string& uri) {
  if (slot < 0 || slot >= kServiceUriSlotCount) return false;
  if (loading) uri.clear();
  else uri = slots[slot];
  return true;
}

}  // namespace mivora::net
