// Queries, sets and removes the KML file association through the file handler program.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::shellint {

class CKMLFileAssociation final : public frame::ComObject<CKMLFileAssociation, IKMLFileAssociation> {
 public:
  // IKMLFileAssociation
  HRESULT IsRegistered(VARIANT_BOOL* bRegistered) override;
  HRESULT Register() override;
  HRESULT Unregister() override;
};

}  // namespace mivora::shellint
