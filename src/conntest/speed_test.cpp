// CConnectionTest::SpeedTest: one whole download of the speed test resource
// into a temporary file, timed by the transfer loop.
#include "conntest/connection_test.h"
#include "conntest/speed_measurement.h"
#include "files/file_status.h"
#include "files/path_tests.h"
#include "files/temp_files.h"
#include "net/service_uri_list.h"
#include "runtime/utf.h"

namespace mivora::conntest {

HRESULT CConnectionTest::SpeedTest(BSTR bsResource, LONG* lBytes, LONG* ltime, LONG* lkbps) {
  if (!lBytes || !ltime || !lkbps) return E_POINTER;
  *ltime = 0;
  std::u16string resource(zyvo::BstrView(bsResource));
  if (resource.empty()) {
    net::LoadServiceUriList();
    net::GetServiceUri(net::kUriSpeedTest, resource);
  }
  // Without a file to download into there is nothing to measure.
  const std::string file = zyvo::files::MakeTempFile("dst");
  if (file.empty()) return E_FAIL;

  LONG elapsed = 0;
  const net::TransferResult transfer = net::DownloadToFile(net::MakeWebContext(), nullptr, u"Mivora Speed Test",
                                                           resource, u"", 0, zyvo::Utf8ToUtf16(file), &elapsed, false);
  const std::optional<std::uint64_t> size = zyvo::files::RegularFileSize(file);
  if (!size) return E_FAIL;
  zyvo::files::RemoveFile(file);

  const SpeedMeasurement measured = MeasureSpeed(transfer, *size, elapsed);
  if (measured.result == S_OK) {
    *lBytes = measured.bytes;
    *ltime = measured.milliseconds;
    *lkbps = measured.kilobytesPerSecond;
  }
  return measured.result;
}

}  // namespace mivora::conntest
