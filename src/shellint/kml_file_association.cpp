#include "shellint/kml_file_association.h"

#include "library/class_table.h"

namespace mivora::shellint {

HRESULT CKMLFileAssociation::IsRegistered(VARIANT_BOOL* bRegistered) { return E_NOTIMPL; }
HRESULT CKMLFileAssociation::Register() { return E_NOTIMPL; }
HRESULT CKMLFileAssociation::Unregister() { return E_NOTIMPL; }

}  // namespace mivora::shellint

namespace mivora::frame {

HRESULT CreateKMLFileAssociation(IUnknown* outer, REFIID riid, void** ppv) {
  return shellint::CKMLFileAssociation::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
