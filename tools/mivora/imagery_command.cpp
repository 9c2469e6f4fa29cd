// mivora imagery: the metadata of a map style from the outside imagery
// service, through the token service's internal imagery interface.
#include <iostream>
#include <string>

#include "MivoraFileHelperAdmin.h"
#include "commands.h"
#include "common/cli.h"
#include "local_time.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace mivora {
namespace {

int RunImagery(const std::vector<std::string>& words) {
  const Args args(words, {}, {"show"});
  args.ExpectPositional(1, 1);
  const std::string& style = args.Positional(0, "STYLE");

  zyvo::ComPtr<INuboMSVEAdmin> imagery;
  HRESULT hr = zyvo::CreateInstance(CLSID_NuboSignOn, &imagery);
  if (hr == REGDB_E_CLASSNOTREG) std::cerr << "mivora: the library is not registered (mivora register)\n";
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);

  zyvo::Bstr token, referer, imageAddress;
  LONG expiration = 0;
  hr = imagery->GetImageryMetadata(zyvoNuboTokenOptionMSVE, zyvo::Bstr(style).Get(), token.Out(), referer.Out(),
                                   &expiration, imageAddress.Out());
  if (hr == CREDPROT_E_NO_IMAGERY_TOKEN) std::cerr << "mivora: this machine has no imagery token setting\n";
  if (FAILED(hr)) return ReportFailure("getting the imagery metadata", hr);
  std::cout << "style    " << style << "\nexpires  " << LocalTime(expiration) << "\nreferer  " << referer.Utf8()
            << "\nimage    " << imageAddress.Utf8() << "\n";
  if (args.Flag("show")) std::cout << "token    " << token.Utf8() << "\n";
  return kExitOk;
}

}  // namespace

const Command kImageryCommand = {
    "imagery",
    "usage: mivora imagery STYLE [--show]\n"
    "  The imagery service's metadata for a map style (Road, Aerial, AerialWithLabels, or\n"
    "  another the service knows): the token's expiry in local time, the referer and the\n"
    "  image address template. --show also prints the imagery token.\n",
    "show the imagery metadata of a map style", RunImagery};

}  // namespace mivora
