// CConnectionTest::SpeedTest: one whole download of the speed test resource
// into a temporary file, timed by the transfer loop.
#include "conntest/connection_test.h"
#include "conntest/speed_measurement.h"
#include "files/file_status.h"
#include "files/temporary_file.h"
#include "net/service_uri_list.h"
#include "runtime/utf.h"
#include "zyvo/guarded_call.h"

namespace mivora::conntest {

HRESULT CConnectionTest::SpeedTest(BSTR bsResource, LONG* lBytes, LONG* ltime, LONG* lkbps) {
  if (!lBytes || !ltime || !lkbps) return E_POINTER;
  *ltime = 0;
  return zyvo::GuardedCall([&] {
    std::u16string resource(zyvo::BstrView(bsResource));
    if (resource.empty()) {
      net::LoadServiceUriList();
      net::GetServiceUri(net::kUriSpeedTest, resource);
    }
    // Without a file to download into there is nothing to measure.
    const zyvo::files::TemporaryFile file("dst");
    if (file.path().empty()) return E_FAIL;

    LONG elapsed = 0;
    const net::TransferResult transfer = net::DownloadToFile(net::MakeWebContext(), nullptr, u"Mivora Speed Test",
                                                             resource, u"", 0, file.path(), &elapsed, false);
    const std::optional<std::uint64_t> size = zyvo::files::RegularFileSize(zyvo::Utf16ToUtf8(file.path()));
    if (!size) return E_FAIL;

    const SpeedMeasurement measured = MeasureSpeed(transfer, *size, elapsed);
    if (measured.result == S_OK) {
      *lBytes = measured.bytes;
      *ltime = measured.milliseconds;
      *lkbps = measured.kilobytesPerSecond;
    }
    return measured.result;
  });
}

}  // namespace mivora::conntest
