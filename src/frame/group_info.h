// NubisGroupInfo: a portal group's identifier and name, both empty when new.
//
// Getters hand out a new copy that the caller frees (an empty value may come
// out as a null string); setters store a copy of what they are given, without
// checking it. E_POINTER for a null out pointer; E_OUTOFMEMORY when a copy
// cannot be made (the stored value is unchanged). Apartment-threaded.
#pragma once

#include "MivoraFileHelper.h"
#include "frame/com_object.h"

namespace mivora::frame {

class CNubisGroupInfo final : public ComObject<CNubisGroupInfo, INubisGroupInfo> {
 public:
  // INubisGroupInfo
  HRESULT get_ID(BSTR* bsID) override;
  HRESULT put_ID(BSTR bsID) override;
  HRESULT get_Name(BSTR* bsName) override;
  HRESULT put_Name(BSTR bsName) override;

 private:
  zyvo::Bstr id_;
  zyvo::Bstr name_;
};

}  // namespace mivora::frame
