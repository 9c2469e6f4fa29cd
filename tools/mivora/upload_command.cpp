// mivora upload: one file to the signed-in user's portal content through the
// library's NubisUploader.
#include <charconv>
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "library_objects.h"
#include "portal_credentials.h"
#include "terminal_progress.h"

namespace mivora {
namespace {

constexpr char kUsage[] =
    "usage: mivora upload FILE --type KIND [--summary S] [--description D] [--credits C] [--tags T]\n"
    "                     [--thumbnail IMG] [--extent XMIN,YMIN,XMAX,YMAX] [--overwrite] [--dialog]\n"
    "                     [--user U --password-stdin]\n"
    "  Publishes FILE to the portal (register the build and sign in first, or give --user and the\n"
    "  password on standard input). KIND: layer, layer-package, map, map-package, voyel-map,\n"
    "  voyel-layer, voyel-addin, toolbox-package, or the kind's number. Prints the new item's\n"
    "  identifier and the portal's message. A progress line is drawn when standard error is a\n"
    "  terminal; Ctrl-C cancels. --dialog shows the library's own progress dialog instead.\n";

// The names accepted by --type. The three voyel names stand for the Qx values of the enumeration.
constexpr NamedValue<zyvoNubisUploadType> kKinds[] = {
    {"layer", zyvoNubisUploadTypeLayer},
    {"layer-package", zyvoNubisUploadTypeLayerPackage},
    {"map", zyvoNubisUploadTypeMap},
    {"map-package", zyvoNubisUploadTypeMapPackage},
    {"voyel-map", zyvoNubisUploadTypeQxMap},
    {"voyel-layer", zyvoNubisUploadTypeQxContent},
    {"voyel-addin", zyvoNubisUploadTypeQxAddin},
    {"toolbox-package", zyvoNubisUploadTypeToolboxPackage},
};

// A kind's name or number; numbers outside the table are the library's to judge.
zyvoNubisUploadType KindOption(const Args& args) {
  // A missing --type is a usage error, not a default kind.
  const std::optional<std::string> text = args.Option("type");
  if (!text) throw UsageError("--type is required");
  // Names are tried first, so the number parser only sees words that are not in the table.
  if (const std::optional<zyvoNubisUploadType> kind = ValueNamed(kKinds, *text)) return *kind;
  int number = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
  // The whole word must be a number: "3x" stops at the x and is refused, as are an empty word and
  // a value too large for int. "-1" parses and is passed on.
  if (error != std::errc() || end != text->data() + text->size()) throw UsageError("unknown --type " + *text);
  return static_cast<zyvoNubisUploadType>(number);
}

struct Extent {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Four numbers with a period as decimal point, whatever the locale.
Extent ExtentOption(const Args& args) {
  // Without --extent all four values stay 0, and Run passes those zeros to Upload.
  const std::optional<std::string> text = args.Option("extent");
  Extent extent;
  if (!text) return extent;
  double* values[] = {&extent.xMin, &extent.yMin, &extent.xMax, &extent.yMax};
  // A view into text, shortened from the front as numbers are consumed; text has to outlive the
  // loop.
  std::string_view rest = *text;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t comma = rest.find(',');
    // The first three numbers must be followed by a comma and the fourth must not. "1,2,3" fails
    // at i = 2 because no comma is left; "1,2,3,4,5" fails at i = 3 because one is.
    if ((comma == std::string_view::npos) != (i == 3)) throw UsageError("--extent needs XMIN,YMIN,XMAX,YMAX");
    // For the fourth number comma is npos, and substr then takes all that remains. Leading spaces
    // are stripped next because from_chars does not skip them.
    std::string_view number = rest.substr(0, comma);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), *values[i]);
    // The end check refuses trailing characters, spaces included: "1, 2,3,4" is accepted, "1
    // ,2,3,4" is not.
    if (error != std::errc() || number.empty() || end != number.data() + number.size())
      throw UsageError("--extent needs XMIN,YMIN,XMAX,YMAX");
    rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
  }
  return extent;
}

// An option that was not given becomes an empty string. The result is a temporary, so a pointer
// taken with Get() holds only until the end of the full expression; in Run that covers the whole
// Upload call.
zyvo::Bstr Text(const Args& args, const char* name) { return zyvo::Bstr(args.Option(name).value_or("")); }

int Run(const std::vector<std::string>& words) {
  const Args args(words, {"type", "summary", "description", "credits", "tags", "thumbnail", "extent", "user"},
                  {"overwrite", "dialog", "password-stdin"});
  // Exactly one FILE is required, which is what makes positional()[0] valid further down. The
  // options are parsed before the uploader is created, so a usage error ends the command before
  // any library object exists.
  args.ExpectPositional(1, 1);
  const zyvoNubisUploadType kind = KindOption(args);
  const Extent extent = ExtentOption(args);
  const PortalCredentials credentials = ReadCredentials(args);

  zyvo::ComPtr<INubisUploader> uploader;
  HRESULT hr = CreateLibraryObject(CLSID_NubisUploader, &uploader);
  if (FAILED(hr)) return ReportFailure("creating the NubisUploader", hr);
  // Created with --dialog too, so its Ctrl-C handler is installed either way; only the callback
  // pointer passed to Upload becomes null then. It has to stay in scope until Upload returns.
  TerminalProgress progress;
  zyvo::Bstr message, itemId;
  hr = uploader->Upload(args.Flag("dialog") ? nullptr : &progress, zyvo::Bstr(credentials.user).Get(),
                        zyvo::Bstr(credentials.password).Get(), kind, Text(args, "summary").Get(),
                        Text(args, "description").Get(), Text(args, "credits").Get(), Text(args, "tags").Get(),
                        zyvo::Bstr(args.positional()[0]).Get(), Text(args, "thumbnail").Get(), extent.xMin,
                        extent.yMin, extent.xMax, extent.yMax, args.Flag("overwrite") ? VARIANT_TRUE : VARIANT_FALSE,
                        message.InOut(), itemId.InOut());
  // E_ABORT is itself a failure code, so it must be tested before FAILED, or a cancelled upload
  // would be reported as an error with the wrong exit code.
  if (hr == E_ABORT) {
    std::cerr << "mivora: upload cancelled\n";
    return kExitCancelled;
  }
  if (FAILED(hr)) {
    // The message can be filled on failure as well; it is printed ahead of the general report.
    if (!message.Empty()) std::cerr << "mivora: " << message.Utf8() << "\n";
    return ReportFailure("uploading " + args.positional()[0], hr);
  }
  // Results go to standard output, while cancellation and the portal's failure message go to
  // standard error, so a script can read the item line alone.
  std::cout << "item " << itemId.Utf8() << "\n";
  if (!message.Empty()) std::cout << "message " << message.Utf8() << "\n";
  return kExitOk;
}

}  // namespace

const Command kUploadCommand = {"upload", kUsage, "publish a file to the portal", Run};

}  // namespace mivora
