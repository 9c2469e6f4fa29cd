// mivora updates: the updates of the installed products, through the
// MivoraUpdater class. "check" tells whether there are any, "list" prints
// one line per update (tab-separated): its key, product, title, type, size
// and download location, "show" runs the updates dialog, "settings" the
// automatic update settings dialog. mivora /AutomaticStart is what the
// desktop starts at sign-in when automatic update checks are chosen: the
// dialog only when there are updates.
//
// A dictionary tells its entries by position, not its keys. The list of all
// products files its packets under key1, key2, ... kept in code-unit order,
// so the key of each position is known and printed; one product's list is
// filed by update names the packets do not carry, so its lines begin with
// the position instead.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"

namespace mivora {
namespace {

// The --product, --version and --type options; no product: every product.
struct Query {
  std::optional<LONG> product;
  std::string version;
  zyvoUpdateType type = zyvoUpdateTypeAny;
};

LONG NumberOption(const std::string& text, const char* what, LONG highest) {
  std::size_t used = 0;
  long value = -1;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
  }
  if (used != text.size() || value < 0 || value > highest)
    throw UsageError(std::string(what) + " must be a number from 0 to " + std::to_string(highest));
  return static_cast<LONG>(value);
}

Query QueryOf(const Args& args) {
  Query query;
  if (const auto product = args.Option("product")) query.product = NumberOption(*product, "CODE", 0x7FFFFFFF);
  if (const auto type = args.Option("type")) query.type = static_cast<zyvoUpdateType>(NumberOption(*type, "TYPE", 3));
  query.version = args.Option("version").value_or("");
  if (!query.product && (args.Option("version") || args.Option("type")))
    throw UsageError("--version and --type need --product");
  return query;
}

zyvo::ComPtr<IMivoraUpdater> CreateUpdater() {
  zyvo::ComPtr<IMivoraUpdater> updater;
  if (const HRESULT hr = zyvo::CreateInstance(CLSID_MivoraUpdater, &updater); FAILED(hr)) {
    ReportFailure("creating the updater", hr);
    return nullptr;
  }
  return updater;
}

int Check(const Query& query) {
  const zyvo::ComPtr<IMivoraUpdater> updater = CreateUpdater();
  if (!updater) return kExitFailed;
  VARIANT_BOOL available = VARIANT_FALSE;
  const HRESULT hr = query.product ? updater->CheckForProductUpdates(*query.product, zyvo::Bstr(query.version).Get(),
                                                                     query.type, &available)
                                   : updater->CheckForUpdates(&available);
  if (FAILED(hr)) return ReportFailure("checking for updates", hr);
  std::cout << (available ? "updates available" : "no updates") << "\n";
  return kExitOk;
}

std::string Text(HRESULT (IMivoraUpdatePacket::*get)(BSTR*), IMivoraUpdatePacket* packet) {
  zyvo::Bstr text;
  (packet->*get)(text.Out());
  return text.Utf8();
}

void PrintPacket(const std::string& key, IMivoraUpdatePacket* packet) {
  zyvoUpdateType type = zyvoUpdateTypeQFE;
  LONG size = -1;
  packet->get_Type(&type);
  packet->get_DownloadSize(&size);
  std::cout << key << "\t" << Text(&IMivoraUpdatePacket::get_TargetProduct, packet) << "\t"
            << Text(&IMivoraUpdatePacket::get_Title, packet) << "\t" << static_cast<int>(type) << "\t" << size << "\t"
            << Text(&IMivoraUpdatePacket::get_DownloadLocation, packet) << "\n";
}

int List(const Query& query) {
  const zyvo::ComPtr<IMivoraUpdater> updater = CreateUpdater();
  if (!updater) return kExitFailed;
  zyvo::ComPtr<IObjectDictionary> updates;
  const HRESULT hr = query.product
                         ? updater->GetProductUpdates(*query.product, zyvo::Bstr(query.version).Get(), query.type,
                                                      updates.ReleaseAndGetAddressOf())
                         : updater->GetUpdates(updates.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return ReportFailure("listing updates", hr);
  if (!updates) return kExitOk;  // a manifest that cannot be read lists nothing
  LONG count = 0;
  updates->get_Count(&count);
  std::vector<std::string> keys;
  for (LONG i = 1; i <= count; ++i) keys.push_back(query.product ? std::to_string(i) : "key" + std::to_string(i));
  if (!query.product) std::sort(keys.begin(), keys.end());
  for (LONG i = 1; i <= count; ++i) {
    zyvo::ComPtr<IUnknown> item;
    zyvo::ComPtr<IMivoraUpdatePacket> packet;
    if (FAILED(updates->get_Item(*zyvo::Variant(i).Get(), item.ReleaseAndGetAddressOf())) || FAILED(item.As(&packet)))
      continue;
    PrintPacket(keys[i - 1], packet.Get());
  }
  return kExitOk;
}

// The dialog's outcome: 0 after a download run, 3 when the user closed it.
int Show(IMivoraUpdater* updater) {
  const HRESULT hr = updater->ShowUpdates();
  if (FAILED(hr)) return ReportFailure("showing the updates", hr);
  return hr == S_OK ? kExitOk : kExitCancelled;
}

int Show() {
  const zyvo::ComPtr<IMivoraUpdater> updater = CreateUpdater();
  return updater ? Show(updater.Get()) : kExitFailed;
}

int AutomaticStart(const std::vector<std::string>& words) {
  Args(words, {}, {}).ExpectPositional(0, 0);
  const zyvo::ComPtr<IMivoraUpdater> updater = CreateUpdater();
  if (!updater) return kExitFailed;
  VARIANT_BOOL available = VARIANT_FALSE;
  if (const HRESULT hr = updater->CheckForUpdates(&available); FAILED(hr))
    return ReportFailure("checking for updates", hr);
  return available ? Show(updater.Get()) : kExitOk;
}


// The dialog's OK: 0; Cancel (also without a display): 3.
int Settings() {
  const zyvo::ComPtr<IMivoraUpdater> updater = CreateUpdater();
  if (!updater) return kExitFailed;
  const HRESULT hr = updater->ShowProperties();
  if (FAILED(hr)) return ReportFailure("showing the update settings", hr);
  return hr == S_OK ? kExitOk : kExitCancelled;
}

int Run(const std::vector<std::string>& words) {
  const Args args(words, {"product", "version", "type"}, {});
  const std::string& action = args.Positional(0, "ACTION");
  args.ExpectPositional(1, 1);
  const Query query = QueryOf(args);
  if (action == "show" || action == "settings") {
    if (query.product) throw UsageError(action + " takes no options");
    return action == "show" ? Show() : Settings();
  }
  if (action == "check") return Check(query);
  if (action == "list") return List(query);
  throw UsageError("unknown action \"" + action + "\"");
}

}  // namespace

const Command kUpdatesCommand = {
    "updates",
    "usage: mivora updates check [--product CODE [--version V] [--type T]]\n"
    "       mivora updates list [--product CODE [--version V] [--type T]]\n"
    "       mivora updates show\n"
    "       mivora updates settings\n"
    "  Checks for updates of the installed products (\"updates available\" or \"no updates\"), or lists\n"
    "  them, one a line: key, product, title, type, size, download location (tab-separated); with\n"
    "  --product the line begins with the update's position instead of its key.\n"
    "  --product: only that product code (1 Corvel, 2 Brantel, 3 Lectum, 4 Voyel, 5 Halvor); --version:\n"
    "  only that installed version; --type: 0 patches, 1 service packs, 2 releases, 3 any (the default).\n"
    "  show: the updates dialog, where updates are chosen and downloaded; exits with 0 after a\n"
    "  download, 3 when the dialog was closed without one.\n"
    "  settings: the automatic update settings dialog; exits with 0 after OK, 3 after Cancel.\n"
    "  Exits with 1 and the status when the update site cannot be reached.\n",
    "check for, list, show and download updates of the installed products; their settings", Run};

const Command kAutomaticStartCommand = {
    "/AutomaticStart",
    "usage: mivora /AutomaticStart\n"
    "  The command the desktop starts at sign-in when automatic update checks are chosen: checks\n"
    "  for updates of the installed products and shows the updates dialog when there are any (exit\n"
    "  codes as mivora updates show), else exits with 0 without a word. Exits with 1 and the status\n"
    "  when the update site cannot be reached.\n",
    "check for updates and show them if there are any (the automatic start)", AutomaticStart};

}  // namespace mivora
