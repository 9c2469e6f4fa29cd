// mivora download: one address to a file through the library's Downloader.
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "library_objects.h"
#include "terminal_progress.h"

namespace mivora {
namespace {

constexpr char kUsage[] =
    "usage: mivora download URL FILE [--agent A] [--referer R] [--size N] [--label L] [--dialog]\n"
    "  Downloads URL into FILE through the library's Downloader (register the build first).\n"
    "  A progress line is drawn when standard error is a terminal; Ctrl-C cancels (the\n"
    "  partial file stays). --dialog shows the library's own progress dialog instead.\n";

// Gives 0 when the option is absent. Text that is no number or too large for long makes stol
// throw, and the empty handler lets that fall through to the same usage error as a value out of
// range.
LONG SizeOption(const Args& args) {
  const std::optional<std::string> size = args.Option("size");
  if (!size) return 0;
  try {
    std::size_t used = 0;
    const long value = std::stol(*size, &used);
    // The count of characters used must cover the whole word, so "12x" is refused although stol
    // reads 12 from it. The upper bound, 2147483647, keeps the value within a 32-bit LONG.
    if (used == size->size() && value >= 0 && value <= 0x7FFFFFFF) return static_cast<LONG>(value);
  } catch (const std::exception&) {
  }
  throw UsageError("--size needs a byte count");
}

int Run(const std::vector<std::string>& words) {
  const Args args(words, {"agent", "referer", "size", "label"}, {"dialog"});
  args.ExpectPositional(2, 2);
  // Read before the Downloader is created, so a mistyped size is reported as a usage error even
  // when the library is not registered.
  const LONG size = SizeOption(args);

  zyvo::ComPtr<IDownloader> downloader;
  HRESULT hr = CreateLibraryObject(CLSID_Downloader, &downloader);
  if (FAILED(hr)) return ReportFailure("creating the Downloader", hr);
  TerminalProgress progress;
  LONG milliseconds = 0;
  // With --dialog no callback is passed, and the terminal's progress line stays out of the way of
  // the library's dialog.
  hr = downloader->Download(args.Flag("dialog") ? nullptr : &progress,
                            zyvo::Bstr(args.Option("agent").value_or("mivora/" MIVORA_VERSION)).Get(),
                            zyvo::Bstr(args.positional()[0]).Get(), zyvo::Bstr(args.Option("referer").value_or("")).Get(),
                            size, zyvo::Bstr(args.positional()[1]).Get(), zyvo::Bstr(args.Option("label").value_or("")).Get(),
                            &milliseconds);
  // A Ctrl-C that ended a network wait may come back as any failure.
  if (hr == E_ABORT || progress.Interrupted()) {
    // Cancellation is decided before the general failure check, so that an interrupted download
    // ends with the cancelled exit code and not with an error report.
    std::cerr << "mivora: download cancelled\n";
    return kExitCancelled;
  }
  if (FAILED(hr)) return ReportFailure("downloading " + args.positional()[0], hr);
  std::cout << "downloaded " << args.positional()[1] << " in " << milliseconds << " ms\n";
  return kExitOk;
}

}  // namespace

const Command kDownloadCommand = {"download", kUsage, "download an address to a file", Run};

}  // namespace mivora
