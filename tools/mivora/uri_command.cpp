// mivora uri: the service addresses, as the token service answers them.
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"

namespace mivora {
namespace {

// Names must stay within 8 characters: Run pads them to a column of 8 by subtracting their size,
// and a longer one would wrap around to a huge unsigned count.
constexpr NamedValue<zyvoMivoraOnlineUri> kKinds[] = {
    {"base", zyvoMivoraOnlineUriBase},   {"secure", zyvoMivoraOnlineUriSecure},
    {"update", zyvoMivoraOnlineUriUpdate}, {"ping", zyvoMivoraOnlineUriPing},
    {"speed", zyvoMivoraOnlineUriSpeed},   {"basemap", zyvoMivoraOnlineBasemapQuery},
};

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  args.ExpectPositional(0, 1);
  // Left unset it means every kind in the table; an unknown word is refused before the token
  // service is created.
  std::optional<zyvoMivoraOnlineUri> only;
  if (!args.positional().empty()) {
    only = ValueNamed(kKinds, args.positional()[0]);
    if (!only) throw UsageError("unknown kind \"" + args.positional()[0] + "\"");
  }
  zyvo::ComPtr<INuboSignOn> signOn;
  const HRESULT hr = zyvo::CreateInstance(CLSID_NuboSignOn, &signOn);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);
  bool anyAddress = false;
  for (const NamedValue<zyvoMivoraOnlineUri>& k : kKinds) {
    if (only && *only != k.value) continue;
    zyvo::Bstr uri;
    // The result code is not looked at: an address counts as present when the string is not empty.
    signOn->GetURI(k.value, uri.InOut());
    anyAddress = anyAddress || !uri.Empty();
    // A single requested address is printed bare, ready for use in a script. In the full list the
    // name is padded first, so "base" gets 4 spaces and "basemap" 1. An empty address still gets
    // its line.
    std::cout << (only ? "" : std::string(k.name) + std::string(8 - std::string(k.name).size(), ' ')) << uri.Utf8()
              << "\n";
  }
  // One address that is not empty is enough for success in the full list; with a kind given, only
  // that one counts.
  if (anyAddress) return kExitOk;
  std::cerr << "mivora: " << (only ? "no " + args.positional()[0] + " address" : std::string("no address"))
            << " in the service address list (it could not be read, or lacks the element)\n";
  return kExitFailed;
}

}  // namespace

const Command kUriCommand = {"uri",
                             "usage: mivora uri [base|secure|update|ping|speed|basemap]\n"
                             "  The service addresses from the service address list. Exits with 1\n"
                             "  when the address asked for (or every address) is empty.\n",
                             "show the service addresses", Run};

}  // namespace mivora
