// mivora uri: the service addresses, as the token service answers them.
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"

namespace mivora {
namespace {

struct Kind {
  const char* name;
  zyvoMivoraOnlineUri kind;
};
constexpr Kind kKinds[] = {{"base", zyvoMivoraOnlineUriBase},   {"secure", zyvoMivoraOnlineUriSecure},
                           {"update", zyvoMivoraOnlineUriUpdate}, {"ping", zyvoMivoraOnlineUriPing},
                           {"speed", zyvoMivoraOnlineUriSpeed},   {"basemap", zyvoMivoraOnlineBasemapQuery}};

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  args.ExpectPositional(0, 1);
  const Kind* only = nullptr;
  if (!args.positional().empty()) {
    for (const Kind& k : kKinds)
      if (args.positional()[0] == k.name) only = &k;
    if (!only) throw UsageError("unknown kind \"" + args.positional()[0] + "\"");
  }
  zyvo::ComPtr<INuboSignOn> signOn;
  const HRESULT hr = zyvo::CreateInstance(CLSID_NuboSignOn, &signOn);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);
  bool anyAddress = false;
  for (const Kind& k : kKinds) {
    if (only && only != &k) continue;
    zyvo::Bstr uri;
    signOn->GetURI(k.kind, uri.InOut());
    anyAddress = anyAddress || !uri.Empty();
    std::cout << (only ? "" : std::string(k.name) + std::string(8 - std::string(k.name).size(), ' ')) << uri.Utf8()
              << "\n";
  }
  if (anyAddress) return kExitOk;
  std::cerr << "mivora: " << (only ? std::string("no ") + only->name + " address" : std::string("no address"))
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
