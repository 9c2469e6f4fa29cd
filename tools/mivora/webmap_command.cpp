// mivora webmap: whether a package info describes a web map, and the download
// of the web map and its description, through the library's WebMapHelper.
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "library_objects.h"
#include "terminal_progress.h"
#include "zyvo/com_ptr.h"

namespace mivora {
namespace {

// With --check only the kind of the package info is asked for; otherwise the map and its
// description are downloaded and their paths printed.
int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {"check"});
  args.ExpectPositional(1, 1);
  const std::string& fileOrUrl = args.Positional(0, "FILE_OR_URL");

  zyvo::ComPtr<IWebMapHelper> webMap;
  HRESULT hr = CreateLibraryObject(CLSID_WebMapHelper, &webMap);
  if (FAILED(hr)) return ReportFailure("creating the WebMapHelper", hr);
  // Tells the helper which package info to work on, so it has to come before both IsWebMap and
  // GetWebMap.
  hr = webMap->SetURL(zyvo::Bstr(fileOrUrl).Get());
  if (FAILED(hr)) return ReportFailure("SetURL", hr);

  if (args.Flag("check")) {
    VARIANT_BOOL isWebMap = VARIANT_FALSE;
    hr = webMap->IsWebMap(&isWebMap);
    if (FAILED(hr)) return ReportFailure("reading the package info of " + fileOrUrl, hr);
    // Both answers exit with success; a caller has to read the text to tell them apart.
    std::cout << (isWebMap ? "a web map\n" : "not a web map\n");
    return kExitOk;
  }

  // Created only after the --check branch has returned, so the Ctrl-C handler is in place for the
  // download alone.
  TerminalProgress progress;
  zyvo::Bstr map, description;
  hr = webMap->GetWebMap(&progress, map.InOut(), description.InOut());
  // Tested before FAILED, which is true for E_ABORT as well.
  if (hr == E_ABORT) {
    std::cerr << "mivora: download cancelled\n";
    return kExitCancelled;
  }
  if (FAILED(hr)) return ReportFailure("downloading the web map of " + fileOrUrl, hr);
  // A call can succeed and still give no map, when the package info names no web map. This shares
  // the exit code of a cancelled download; the message on standard error tells the two apart.
  if (map.Empty()) {
    std::cerr << "mivora: the package info names no web map address\n";
    return kExitCancelled;
  }
  std::cout << "web map      " << map.Utf8() << "\ndescription  " << description.Utf8() << "\n";
  return kExitOk;
}

}  // namespace

const Command kWebMapCommand = {
    "webmap",
    "usage: mivora webmap FILE_OR_URL [--check]\n"
    "  Downloads the web map that a package info (.pkinfo file or URL) describes and its\n"
    "  item description into two temporary files and prints their paths. --check only\n"
    "  tells whether the package info describes a web map. Exit 3 when it names no web map.\n",
    "a web map and its description from its package info", Run};

}  // namespace mivora
