// Fuzz target of the update packet file reader: any bytes as a packet file.
// A packet comes out only with a download location, found below the packet
// file's folder unless its folder part is a web address; any other reading
// leaves no packet, whatever the caller held before. The packets are the
// build's component library's, registered for the user of a throw-away
// profile as hosts find them.
#include <cstdint>
#include <optional>
#include <string>

#include "folders/throwaway_profile.h"
#include "fuzz_support.h"
#include "net/web_address.h"
#include "runtime/utf.h"
#include "updates/packet_file.h"
#include "updates/update_location.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/modules.h"

namespace mivora::updates {
namespace {

using fuzz::Require;

bool RegisterComponentLibrary() {
  static zyvo::folders::ThrowawayProfile profile("zyvo-fuzz",
                                                 zyvo::folders::ThrowawayProfile::CommonFiles::OwnFolder);
  if (!profile.ok()) return false;
  const HMODULE library = ::LoadLibrary(zyvo::Utf8ToUtf16(ZYVO_BUILD_DIR "/lib/libMivoraFileHelper.so").c_str());
  const auto install = reinterpret_cast<HRESULT (*)(BOOL, LPCWSTR)>(::GetProcAddress(library, "DllInstall"));
  return install && SUCCEEDED(install(TRUE, u"user"));
}

void CheckPacket(const std::uint8_t* data, std::size_t size) {
  static const bool registered = RegisterComponentLibrary();
  Require(registered, "the component library can be registered");
  const std::filesystem::path file = fuzz::ScratchFolder::Path() / "10.0_2_1.xml";
  fuzz::WriteFile(file, data, size);

  // A packet held from before must not survive a reading that gives none.
  zyvo::ComPtr<IMivoraUpdatePacket> packet;
  Require(SUCCEEDED(zyvo::CreateInstance(CLSID_MivoraUpdatePacket, &packet)), "a packet can be made");
  const bool read = ReadUpdatePacket(zyvo::Utf8ToUtf16(file.string()), packet);
  if (!packet) return;
  Require(read, "a packet comes only with a reading that succeeded");
  zyvo::Bstr location;
  Require(SUCCEEDED(packet->get_DownloadLocation(location.Out())) && !location.Empty(),
          "a packet has its download location");
  const std::u16string folder = zyvo::Utf8ToUtf16(fuzz::ScratchFolder::Path().string()) + u"/";
  const std::optional<LocationParts> parts = SplitLocation(location.View());
  Require(location.View().starts_with(folder) || (parts && net::IsWebAddress(parts->folder)),
          "the download is below the packet file's folder unless its folder is a web address");
}

}  // namespace
}  // namespace mivora::updates

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::updates::CheckPacket(data, size);
  return 0;
}
