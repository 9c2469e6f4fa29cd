// NubisUploader: publishes a file to the signed-in user's portal content, and
// shares items and reads the user's tags, groups and storage quota. Every
// call first signs in (portal_sign_in.h): with the remembered sign-in when
// the user name or the password is empty, otherwise with the given ones; a
// failing token service ends the call with its own status, a token service
// that gives no token with E_FAIL.
//
// As a progress sink (CWinInetCallback, upload animation) it forwards an
// upload's progress to the host's IUploadCallback given to the last Upload,
// or, without one, shows its own progress dialog headed "Uploading file to
// Mivora Online". The callback is held without a reference and stays until
// the next Upload replaces it. Apartment-threaded: every call runs to its end
// on the caller's thread, and only an upload reports progress and dispatches
// window messages.
#pragma once

#include "MivoraFileHelper.h"
#include "frame/com_object.h"
#include "progress/progress_sink.h"

namespace mivora::publish {

class CNubisUploader final : public frame::ComObject<CNubisUploader, INubisUploader>,
                             public progress::CWinInetCallback {
 public:
  CNubisUploader()
      : CWinInetCallback(progress::TransferAnimation::Upload, progress::FlagLocksOf<CNubisUploader>()) {}

  // Sends bsFile (with its fields and an optional thumbnail) as a multipart
  // form to the user's add-item address. S_OK when the portal accepted the
  // item; E_ABORT when the callback or the dialog cancelled; E_FAIL for every
  // other failure: a missing file or folder (bsMessage and bsItemID
  // untouched), another scheme than http or https, a failed request step, a
  // reply with "error" or "success" false. Once the request was opened,
  // bsMessage and bsItemID are replaced by the reply's message and item
  // identifier, or by empty strings; without a token, bsMessage gets the token
  // service's message. E_POINTER for a null bsMessage or bsItemID.
  HRESULT Upload(IUploadCallback* pCallback, BSTR bsUser, BSTR bsPassword, zyvoNubisUploadType eType, BSTR bsSummary,
                 BSTR bsDescription, BSTR bsCredits, BSTR bsTags, BSTR bsFile, BSTR bsThumbnail, DOUBLE xMin,
                 DOUBLE yMin, DOUBLE xMax, DOUBLE yMax, VARIANT_BOOL bOverwrite, BSTR* bsMessage,
                 BSTR* bsItemID) override;
  // Shares the item with everyone (bWithEveryone true) and/or the groups of
  // the comma-separated identifiers. S_OK once the request went through and
  // its reply was read (the reply is not examined); E_FAIL otherwise.
  HRESULT Share(BSTR bsUser, BSTR bsPassword, BSTR bsItemID, VARIANT_BOOL bWithEveryone, BSTR bsGroups) override;
  // The queries answer S_OK with an empty or no result when the request or
  // its reply fails, and E_POINTER for a null out pointer (after nothing).
  // *ppTags: null first, then a new string list of the user's tags.
  HRESULT GetUserTags(BSTR bsUser, BSTR bsPassword, IStringList** ppTags) override;
  // *ppGroups: null first, then a new dictionary of NubisGroupInfo objects
  // keyed by group identifier.
  HRESULT GetUserGroups(BSTR bsUser, BSTR bsPassword, IObjectDictionary** ppGroups) override;
  // Both 0 first, then the storage quota and what is left of it, in bytes (at
  // most 2,147,483,647 each).
  HRESULT GetUserQuotas(BSTR bsUser, BSTR bsPassword, LONG* pMaxSize, LONG* pAvailable) override;
};

}  // namespace mivora::publish
