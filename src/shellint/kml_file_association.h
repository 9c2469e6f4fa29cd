// KMLFileAssociation: whether the current user's ".kml" files belong to the
// product family, and asking the family's file handler program to make or
// undo that association. The class writes no association itself.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::shellint {

class CKMLFileAssociation final : public frame::ComObject<CKMLFileAssociation, IKMLFileAssociation> {
 public:
  // IKMLFileAssociation
  //
  // True when the user hive's Software\Classes\.kml default value is
  // "Mivora.kmlfile" in any letter case, and nothing more; false for a
  // missing key or value, a value of another type or one that does not fit
  // the 259 characters read. S_OK, or E_POINTER.
  HRESULT IsRegistered(VARIANT_BOOL* bRegistered) override;
  // Start the file handler with "/registerkml" or "/unregisterkml" as its one
  // argument, give it a second, and answer S_OK whether or not it could run
  // or did its work (IsRegistered tells); S_FALSE when the shared program
  // files folder is unknown.
  HRESULT Register() override;
  HRESULT Unregister() override;
};

}  // namespace mivora::shellint
