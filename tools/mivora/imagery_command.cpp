// mivora imagery: the metadata of a map style from the outside imagery
// service, through the token service's internal imagery interface; and
// mivora imagery set-token, the administrator's setting of the token.
#include <iostream>
#include <string>

#include "MivoraFileHelperAdmin.h"
#include "commands.h"
#include "common/cli.h"
#include "folders/known_folders.h"
#include "imagery_token_setting.h"
#include "library_objects.h"
#include "local_time.h"
#include "secret_input.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace mivora {
namespace {

// Compared with the first word before any options are parsed, so a map style of this name cannot
// be asked for.
constexpr char kSetToken[] = "set-token";

// Shared by the check made before the token is typed and by the store itself, which can still be
// denied access.
void SayWriteAccessIsNeeded() {
  std::cerr << "mivora: setting the imagery token needs write access to the machine root "
            << zyvo::folders::MachineRoot() << " (run it as an administrator)\n";
}

// The token from standard input into the machine's setting. Only one who may
// write the machine root may set it; anyone else is told so before typing it.
int RunSetToken(const std::vector<std::string>& words) {
  // The one positional word allowed is "set-token" itself, so a token given on the command line is
  // refused; it has to come through standard input.
  const Args args(words, {}, {});
  args.ExpectPositional(1, 1);
  if (!MachineRootWritable()) {
    SayWriteAccessIsNeeded();
    return kExitFailed;
  }
  const std::string token = ReadSecretLine("Imagery token: ");
  // An empty line or no input at all ends as a usage error, before the stored setting is touched.
  if (token.empty()) throw UsageError("no imagery token on standard input");
  const HRESULT hr = StoreImageryTokenSetting(token);
  // The hint about write access comes in addition to the failure report that follows, which names
  // the status and sets the exit code.
  if (hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) SayWriteAccessIsNeeded();
  if (FAILED(hr)) return ReportFailure("storing the imagery token", hr);
  std::cout << "the imagery token is set for the machine\n";
  return kExitOk;
}

int RunImagery(const std::vector<std::string>& words) {
  // The subcommand is split off here because it takes other arguments than a style query and needs
  // no library object.
  if (!words.empty() && words[0] == kSetToken) return RunSetToken(words);
  const Args args(words, {}, {"show"});
  args.ExpectPositional(1, 1);
  const std::string& style = args.Positional(0, "STYLE");

  // The token service's class is asked for its imagery interface; the sign-in side of the service
  // is not used here.
  zyvo::ComPtr<INuboMSVEAdmin> imagery;
  HRESULT hr = CreateLibraryObject(CLSID_NuboSignOn, &imagery);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);

  zyvo::Bstr token, referer, imageAddress;
  LONG expiration = 0;
  // One call fills all four results, and they are printed only after the status has been checked.
  hr = imagery->GetImageryMetadata(zyvoNuboTokenOptionMSVE, zyvo::Bstr(style).Get(), token.Out(), referer.Out(),
                                   &expiration, imageAddress.Out());
  // A missing setting gets a plain explanation first, then falls into the general failure report
  // below, since this status is a failure as well.
  if (hr == CREDPROT_E_NO_IMAGERY_TOKEN) std::cerr << "mivora: this machine has no imagery token setting\n";
  if (FAILED(hr)) return ReportFailure("getting the imagery metadata", hr);
  std::cout << "style    " << style << "\nexpires  " << LocalTime(expiration) << "\nreferer  " << referer.Utf8()
            << "\nimage    " << imageAddress.Utf8() << "\n";
  // The token is a secret, so it is printed only on request; the other lines appear without it.
  if (args.Flag("show")) std::cout << "token    " << token.Utf8() << "\n";
  return kExitOk;
}

}  // namespace

const Command kImageryCommand = {
    "imagery",
    "usage: mivora imagery STYLE [--show]\n"
    "       mivora imagery set-token\n"
    "  The imagery service's metadata for a map style (Road, Aerial, AerialWithLabels, or\n"
    "  another the service knows): the token's expiry in local time, the referer and the\n"
    "  image address template. --show also prints the imagery token.\n"
    "  set-token (an administrator's command) reads the imagery token from standard input (without\n"
    "  echo) and stores it protected in the machine hive, for every user of the machine.\n",
    "show the imagery metadata of a map style", RunImagery};

}  // namespace mivora
