#include "shellint/kml_file_association.h"

namespace mivora::shellint {

HRESULT CKMLFileAssociation::IsRegistered(VARIANT_BOOL* bRegistered) { return E_NOTIMPL; }
HRESULT CKMLFileAssociation::Register() { return E_NOTIMPL; }
HRESULT CKMLFileAssociation::Unregister() { return E_NOTIMPL; }

}  // namespace mivora::shellint
