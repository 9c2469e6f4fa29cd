// The tour's download: a file of the emulator's site over HTTPS through the
// Downloader class, its progress drawn on the terminal (or shown in the
// library's own dialog) and counted.
#include "MivoraFileHelper.h"
#include "demo_steps.h"
#include "portal/sample_file.h"
#include "library_objects.h"
#include "runtime/status_names.h"
#include "terminal_progress.h"

namespace mivora::demo {
namespace {

constexpr std::size_t kSampleBytes = 8u << 20;

// Passes the Downloader's reports on to the terminal's progress line and
// counts them. Lives on the step's stack.
class CountedProgress final : public zyvo::Unowned<CountedProgress, IDownloadCallback> {
 public:
  HRESULT Start(BSTR bsURL, BSTR bsTarget, LONG lBytes) override { return terminal_.Start(bsURL, bsTarget, lBytes); }
  HRESULT Finish(VARIANT_BOOL bSuccess) override { return terminal_.Finish(bSuccess); }
  HRESULT Update(LONG lBytesDone, LONG lEstimatedSecondsToGo, LONG lBytesPerSecond, VARIANT_BOOL* bContinue) override {
    ++reports_;
    return terminal_.Update(lBytesDone, lEstimatedSecondsToGo, lBytesPerSecond, bContinue);
  }
  int reports() const { return reports_; }

 private:
  TerminalProgress terminal_;
  int reports_ = 0;
};

StepResult Download(DemoSite& site) {
  const std::filesystem::path source = site.portal.SiteFolder() / "sample.bin";
  zyvo::portal::WriteSampleFile(source, kSampleBytes);
  const std::string target = site.profile.Path("tmp/sample.bin");
  zyvo::ComPtr<IDownloader> downloader;
  HRESULT hr = CreateLibraryObject(CLSID_Downloader, &downloader);
  if (FAILED(hr)) return Failed("creating the Downloader: " + zyvo::DescribeStatus(hr));
  CountedProgress progress;
  LONG milliseconds = 0;
  // Throttled, so that the transfer runs long enough to report its progress.
  hr = downloader->Download(site.dialogs ? nullptr : &progress, zyvo::Bstr("mivora demo").Get(),
                            zyvo::Bstr(site.HttpsUrl("/sample.bin?fault_rate=4000000")).Get(), zyvo::Bstr().Get(),
                            static_cast<LONG>(kSampleBytes), zyvo::Bstr(target).Get(),
                            zyvo::Bstr("The demo's sample file").Get(), &milliseconds);
  if (FAILED(hr)) return Failed("Download: " + zyvo::DescribeStatus(hr));
  if (!SameContents(source, target)) return Failed("the download differs from the emulator's file");
  if (!site.dialogs && progress.reports() == 0) return Failed("the download reported no progress");
  const double seconds = milliseconds / 1000.0;
  return Done(Bytes(kSampleBytes) + " over HTTPS in " + Seconds(seconds) + " (" + Rate(kSampleBytes, seconds) +
              "), " +
              (site.dialogs ? std::string("shown in the library's progress dialog")
                            : std::to_string(progress.reports()) + " progress reports") +
              "; identical to the emulator's file");
}

}  // namespace

void TransferSteps(Tour& tour, DemoSite& site) {
  tour.Step("Download a file with progress", [&] { return Download(site); });
}

}  // namespace mivora::demo
