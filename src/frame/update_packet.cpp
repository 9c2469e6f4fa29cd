/*
 * A plain property store: each property is one field with a getter and a setter, and no method
 * compares one property with another. Strings leave through CopyTo and enter through StoreCopy, so
 * a BSTR passed to a setter remains the caller's to free. The getters of Type and DownloadSize
 * share CopyValue for their pointer check.
 */
#include "frame/update_packet.h"

#include "frame/stored_string.h"

namespace mivora::frame {
namespace {

// Value is deduced from both arguments, so the field and the caller's variable must have exactly
// the same type.
template <class Value>
HRESULT CopyValue(Value stored, Value* out) {
  if (!out) return E_POINTER;
  *out = stored;
  return S_OK;
}

}  // namespace

HRESULT CMivoraUpdatePacket::get_TargetProduct(BSTR* bsTarget) { return targetProduct_.CopyTo(bsTarget); }
// A null argument clears the property, and the new copy is made before the old text is given up.
HRESULT CMivoraUpdatePacket::put_TargetProduct(BSTR bsTarget) { return StoreCopy(targetProduct_, bsTarget); }

HRESULT CMivoraUpdatePacket::get_Type(zyvoUpdateType* eType) { return CopyValue(type_, eType); }
HRESULT CMivoraUpdatePacket::put_Type(zyvoUpdateType eType) {
  type_ = eType;
  return S_OK;
}

HRESULT CMivoraUpdatePacket::get_UpdateID(BSTR* bsID) { return updateId_.CopyTo(bsID); }
HRESULT CMivoraUpdatePacket::put_UpdateID(BSTR bsID) { return StoreCopy(updateId_, bsID); }

HRESULT CMivoraUpdatePacket::get_Title(BSTR* bsTitle) { return title_.CopyTo(bsTitle); }
HRESULT CMivoraUpdatePacket::put_Title(BSTR bsTitle) { return StoreCopy(title_, bsTitle); }

HRESULT CMivoraUpdatePacket::get_Description(BSTR* bsDescription) { return description_.CopyTo(bsDescription); }
HRESULT CMivoraUpdatePacket::put_Description(BSTR bsDescription) { return StoreCopy(description_, bsDescription); }

HRESULT CMivoraUpdatePacket::get_DownloadSize(LONG* lSize) { return CopyValue(downloadSize_, lSize); }
HRESULT CMivoraUpdatePacket::put_DownloadSize(LONG lSize) {
  downloadSize_ = lSize;
  return S_OK;
}

HRESULT CMivoraUpdatePacket::get_DownloadLocation(BSTR* bsURL) { return downloadLocation_.CopyTo(bsURL); }
HRESULT CMivoraUpdatePacket::put_DownloadLocation(BSTR bsURL) { return StoreCopy(downloadLocation_, bsURL); }

HRESULT CMivoraUpdatePacket::get_InfoLink(BSTR* bsInfoLink) { return infoLink_.CopyTo(bsInfoLink); }
HRESULT CMivoraUpdatePacket::put_InfoLink(BSTR bsInfoLink) { return StoreCopy(infoLink_, bsInfoLink); }

}  // namespace mivora::frame
