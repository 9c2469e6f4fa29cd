// MivoraUpdatePacket: the description of one available update.
//
// A new packet has empty strings, Type zyvoUpdateTypeQFE and DownloadSize -1
// (size not known). Getters hand out copies (a new string that the caller
// frees; an empty one may come out as a null string); setters store a copy of
// what they are given without checking it, so any Type and any DownloadSize
// are kept as given. E_POINTER for a null out pointer; E_OUTOFMEMORY when a
// copy cannot be made (the stored value is unchanged). Apartment-threaded.
#pragma once

#include "MivoraFileHelper.h"
#include "frame/com_object.h"

namespace mivora::frame {

class CMivoraUpdatePacket final : public ComObject<CMivoraUpdatePacket, IMivoraUpdatePacket> {
 public:
  // IMivoraUpdatePacket
  HRESULT get_TargetProduct(BSTR* bsTarget) override;
  HRESULT put_TargetProduct(BSTR bsTarget) override;
  HRESULT get_Type(zyvoUpdateType* eType) override;
  HRESULT put_Type(zyvoUpdateType eType) override;
  HRESULT get_UpdateID(BSTR* bsID) override;
  HRESULT put_UpdateID(BSTR bsID) override;
  HRESULT get_Title(BSTR* bsTitle) override;
  HRESULT put_Title(BSTR bsTitle) override;
  HRESULT get_Description(BSTR* bsDescription) override;
  HRESULT put_Description(BSTR bsDescription) override;
  HRESULT get_DownloadSize(LONG* lSize) override;
  HRESULT put_DownloadSize(LONG lSize) override;
  HRESULT get_DownloadLocation(BSTR* bsURL) override;
  HRESULT put_DownloadLocation(BSTR bsURL) override;
  HRESULT get_InfoLink(BSTR* bsInfoLink) override;
  HRESULT put_InfoLink(BSTR bsInfoLink) override;

 private:
  zyvo::Bstr targetProduct_;
  zyvoUpdateType type_ = zyvoUpdateTypeQFE;
  zyvo::Bstr updateId_;
  zyvo::Bstr title_;
  zyvo::Bstr description_;
  LONG downloadSize_ = -1;
  zyvo::Bstr downloadLocation_;
  zyvo::Bstr infoLink_;
};

}  // namespace mivora::frame
