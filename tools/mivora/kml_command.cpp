// mivora kml: the current user's KML file association through the
// KMLFileAssociation class: whether it is the product family's, and asking the
// family's file handler program to make or undo it. Register and Unregister
// only ask the program; the command then waits until IsRegistered shows the
// asked-for state and says so when it does not.
#include <chrono>
#include <iostream>
#include <thread>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"

namespace mivora {
namespace {

// How long the handler is given beyond the class's own second.
constexpr auto kConfirmPatience = std::chrono::seconds(5);
constexpr auto kConfirmInterval = std::chrono::milliseconds(100);

HRESULT IsRegistered(IKMLFileAssociation* association, bool* registered) {
  VARIANT_BOOL value = VARIANT_FALSE;
  const HRESULT hr = association->IsRegistered(&value);
  *registered = value != VARIANT_FALSE;
  return hr;
}

const char* StateName(bool registered) { return registered ? "registered" : "not registered"; }

int Change(IKMLFileAssociation* association, bool want) {
  const HRESULT hr = want ? association->Register() : association->Unregister();
  if (FAILED(hr)) return ReportFailure(want ? "registering" : "unregistering", hr);
  if (hr == S_FALSE) {
    std::cerr << "mivora: the shared program files folder is unknown; nothing was asked\n";
    return kExitCancelled;
  }
  bool registered = !want;
  const auto deadline = std::chrono::steady_clock::now() + kConfirmPatience;
  for (;;) {
    if (const HRESULT check = IsRegistered(association, &registered); FAILED(check))
      return ReportFailure("reading the association", check);
    if (registered == want || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kConfirmInterval);
  }
  std::cout << StateName(registered) << "\n";
  if (registered != want) {
    std::cerr << "mivora: the association did not change (is the file handler program installed?)\n";
    return kExitFailed;
  }
  return kExitOk;
}

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  args.ExpectPositional(1, 1);
  const std::string& action = args.Positional(0, "ACTION");
  if (action != "status" && action != "register" && action != "unregister")
    throw UsageError("unknown action \"" + action + "\"");
  zyvo::ComPtr<IKMLFileAssociation> association;
  HRESULT hr = zyvo::CreateInstance(CLSID_KMLFileAssociation, &association);
  if (FAILED(hr)) return ReportFailure("creating the KML file association", hr);
  if (action == "status") {
    bool registered = false;
    if (FAILED(hr = IsRegistered(association.Get(), &registered))) return ReportFailure("reading the association", hr);
    std::cout << StateName(registered) << "\n";
    return kExitOk;
  }
  return Change(association.Get(), action == "register");
}

}  // namespace

const Command kKmlCommand = {
    "kml",
    "usage: mivora kml status | register | unregister\n"
    "  status prints \"registered\" when the current user's .kml files belong to the\n"
    "  product family, else \"not registered\". register and unregister ask the\n"
    "  family's file handler program to make or undo the association (of the user\n"
    "  hive and of the desktop), then print the state: exit 0 when it is the one\n"
    "  asked for, 1 when it did not change, 3 when the shared program files folder\n"
    "  is unknown.\n",
    "the KML file association", Run};

}  // namespace mivora
