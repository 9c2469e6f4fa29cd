/*
 * Signs in anew for each call, builds an address from the signed-in user's name and token, sends
 * one request and turns the outcome into an HRESULT and out parameters. The three queries share
 * QueryPortal, which leaves them a prepared reply text; a scan function then picks the values out,
 * and a list or dictionary is handed over only when complete. Upload instead passes this object to
 * the multipart post as its progress sink. Null out pointers are refused before the sign-in.
 */
#include "publish/nubis_uploader.h"

#include <optional>

#include "frame/group_info.h"
#include "frame/object_dictionary.h"
#include "frame/stored_string.h"
#include "frame/string_list.h"
#include "locale/resource_module.h"
#include "net/post_multipart.h"
#include "net/reply_scanner.h"
#include "publish/item_upload_body.h"
#include "publish/portal_requests.h"
#include "publish/portal_sign_in.h"
#include "publish/user_reply_scans.h"
#include "resource_ids.h"
#include "zyvo/guarded_call.h"

namespace mivora::publish {
namespace {

std::u16string Text(BSTR text) { return std::u16string(zyvo::BstrView(text)); }

// The signed-in user's address below the base address, with the token.
std::u16string UserAddress(const char16_t* area, const PortalSignIn& signIn, std::u16string_view rest,
                           std::u16string_view query = u"") {
  // The query goes behind token and f=json, so each of its parameters has to bring its own leading
  // ampersand. For user ann, rest /addItem gives sharing/content/users/ann/addItem?token=T&f=json
  // below the base address.
  return PortalAddress(std::u16string(area) + signIn.user + std::u16string(rest) + u"?token=" + signIn.token +
                       u"&f=json" + std::u16string(query));
}

// The steps every query shares: sign in, ask for the user's address below
// sharing/community/users/, and prepare the reply. A status other than S_OK
// (the sign-in's) ends the query with it; S_OK without a reply (the request
// or its reply failed) ends it with no result.
HRESULT QueryPortal(BSTR user, BSTR password, std::u16string_view rest, const char* filePrefix,
                    std::optional<std::u16string>& prepared) {
  PortalSignIn signIn;
  if (const HRESULT hr = SignInToPortal(zyvo::BstrView(user), zyvo::BstrView(password), signIn); hr != S_OK)
    return hr;
  const PortalReply reply = GetFromPortal(signIn, UserAddress(u"sharing/community/users/", signIn, rest), filePrefix);
  // For every other status prepared stays as the caller passed it, which is how an empty optional
  // comes to mean no result.
  if (reply.status == PortalReply::Read) prepared = net::PrepareReply(reply.text);
  return S_OK;
}

// A new object of one of the frame's classes, as interface I.
template <class Class, class I>
HRESULT CreateObject(zyvo::ComPtr<I>& object) {
  return Class::CreateInstance(nullptr, InterfaceIdOf<I>::value, object.ReleaseAndGetVoidAddressOf());
}

}  // namespace

HRESULT CNubisUploader::Upload(IUploadCallback* pCallback, BSTR bsUser, BSTR bsPassword, zyvoNubisUploadType eType,
                               BSTR bsSummary, BSTR bsDescription, BSTR bsCredits, BSTR bsTags, BSTR bsFile,
                               BSTR bsThumbnail, DOUBLE xMin, DOUBLE yMin, DOUBLE xMax, DOUBLE yMax,
                               VARIANT_BOOL bOverwrite, BSTR* bsMessage, BSTR* bsItemID) {
  if (!bsMessage || !bsItemID) return E_POINTER;
  return zyvo::GuardedCall([&] {
    PortalSignIn signIn;
    if (const HRESULT hr = SignInToPortal(zyvo::BstrView(bsUser), zyvo::BstrView(bsPassword), signIn); hr != S_OK) {
      // Only a token service that answered without a token leaves a message to return; after other
      // sign-in failures both out-strings keep what the caller put in them.
      if (signIn.noToken && FAILED(frame::ReplaceString(bsMessage, signIn.message))) return E_OUTOFMEMORY;
      return hr;
    }
    const std::u16string url = UserAddress(u"sharing/content/users/", signIn, u"/addItem");

    SetLabel(LoadResString(IDS_UPLOADING_TO_MIVORA_ONLINE));
    // Set after the sign-in, so a call that fails to sign in leaves the earlier callback in place,
    // and before the post, which reports its progress through this object.
    SetClientCallback(pCallback);
    ItemUploadForm form;
    form.filePath = Text(bsFile);
    form.thumbnailPath = Text(bsThumbnail);
    form.xMin = xMin, form.yMin = yMin, form.xMax = xMax, form.yMax = yMax;
    // Only VARIANT_TRUE, which is -1, turns overwriting on; a caller passing 1 gets false.
    form.overwrite = bOverwrite == VARIANT_TRUE;
    form.kind = eType;
    form.tags = Text(bsTags);
    form.summary = Text(bsSummary);
    form.description = Text(bsDescription);
    form.credits = Text(bsCredits);
    // Holds form by reference, so form has to outlive the post below.
    const net::MultipartBodyWriter writeBody = [&form](HINTERNET request, progress::CWinInetCallback* sink,
                                                       const std::u16string& boundary) {
      return WriteItemUploadBody(request, sink, form, boundary);
    };

    // The out-strings change only once the request was opened.
    std::u16string message = Text(*bsMessage), itemId = Text(*bsItemID);
    const net::PostMultipartResult result = net::PostMultipartForm(net::MakeWebContext(), this, LoadResString(IDS_UPLOADER_AGENT), url,
                                              signIn.referer, form.filePath, writeBody, message, itemId);
    // Written back whatever the result, so a message from the portal can reach the caller along
    // with E_FAIL. If the post left the strings alone, their old text is written again.
    if (FAILED(frame::ReplaceString(bsMessage, message)) || FAILED(frame::ReplaceString(bsItemID, itemId)))
      return E_OUTOFMEMORY;
    if (result == net::PostMultipartDone) return S_OK;
    return result == net::PostMultipartCancelled ? E_ABORT : E_FAIL;
  });
}

HRESULT CNubisUploader::Share(BSTR bsUser, BSTR bsPassword, BSTR bsItemID, VARIANT_BOOL bWithEveryone,
                              BSTR bsGroups) {
  return zyvo::GuardedCall([&] {
    PortalSignIn signIn;
    if (const HRESULT hr = SignInToPortal(zyvo::BstrView(bsUser), zyvo::BstrView(bsPassword), signIn); hr != S_OK)
      return hr;
    std::u16string query;
    if (bWithEveryone == VARIANT_TRUE) query += u"&everyone=true";
    // SysStringLen is 0 for a null BSTR as well as an empty one, so both leave the parameter out.
    // Sharing item 42 with everyone and groups g1,g2 ends in
    // /items/42/share?token=T&f=json&everyone=true&groups=g1,g2.
    if (SysStringLen(bsGroups) > 0) query += u"&groups=" + Text(bsGroups);
    const std::u16string url =
        UserAddress(u"sharing/content/users/", signIn, u"/items/" + Text(bsItemID) + u"/share", query);
    switch (PostToPortal(signIn, url, "grp").status) {
      case PortalReply::NoTemporaryFile:
      case PortalReply::Read:
        return S_OK;
      default:
        return E_FAIL;
    }
  });
}

HRESULT CNubisUploader::GetUserTags(BSTR bsUser, BSTR bsPassword, IStringList** ppTags) {
  if (!ppTags) return E_POINTER;
  *ppTags = nullptr;
  return zyvo::GuardedCall([&] {
    std::optional<std::u16string> reply;
    // Leaves with the sign-in's failure, or with S_OK while the out pointer is still null because
    // no reply came, so a caller has to test the pointer as well as the status.
    if (const HRESULT hr = QueryPortal(bsUser, bsPassword, u"/tags", "tok", reply); hr != S_OK || !reply) return hr;
    zyvo::ComPtr<IStringList> tags;
    if (const HRESULT hr = CreateObject<frame::CStringList>(tags); FAILED(hr)) return hr;
    for (const std::u16string& tag : ScanUserTags(*reply)) {
      // A failed Add drops the partly filled list through its ComPtr; the caller sees null, not
      // half the tags.
      if (const HRESULT hr = tags->Add(zyvo::Bstr(tag).Get()); FAILED(hr)) return hr;
    }
    *ppTags = tags.Detach();
    return S_OK;
  });
}

HRESULT CNubisUploader::GetUserGroups(BSTR bsUser, BSTR bsPassword, IObjectDictionary** ppGroups) {
  if (!ppGroups) return E_POINTER;
  *ppGroups = nullptr;
  return zyvo::GuardedCall([&] {
    std::optional<std::u16string> reply;
    if (const HRESULT hr = QueryPortal(bsUser, bsPassword, u"/", "grp", reply); hr != S_OK || !reply) return hr;
    zyvo::ComPtr<IObjectDictionary> groups;
    if (const HRESULT hr = CreateObject<frame::CObjectDictionary>(groups); FAILED(hr)) return hr;
    for (const PortalGroup& group : ScanUserGroups(*reply)) {
      zyvo::ComPtr<INubisGroupInfo> info;
      HRESULT hr = CreateObject<frame::CNubisGroupInfo>(info);
      // Kept in a variable because the same text serves as the object's ID and as its key in the
      // dictionary.
      const zyvo::Bstr id(group.id);
      if (SUCCEEDED(hr)) hr = info->put_ID(id.Get());
      if (SUCCEEDED(hr)) hr = info->put_Name(zyvo::Bstr(group.title).Get());
      if (SUCCEEDED(hr)) hr = groups->Add(id.Get(), info.Get());
      // The first failure skips the steps after it and gives up all the groups, not just this one.
      if (FAILED(hr)) return hr;
    }
    *ppGroups = groups.Detach();
    return S_OK;
  });
}

HRESULT CNubisUploader::GetUserQuotas(BSTR bsUser, BSTR bsPassword, LONG* pMaxSize, LONG* pAvailable) {
  if (!pMaxSize || !pAvailable) return E_POINTER;
  *pMaxSize = *pAvailable = 0;
  return zyvo::GuardedCall([&] {
    std::optional<std::u16string> reply;
    // Two zeros with S_OK can mean that no reply came as well as a quota of 0.
    if (const HRESULT hr = QueryPortal(bsUser, bsPassword, u"/", "uq", reply); hr != S_OK || !reply) return hr;
    const StorageFigures storage = ScanUserStorage(*reply);
    *pMaxSize = storage.quota;
    *pAvailable = storage.available;
    return S_OK;
  });
}

}  // namespace mivora::publish
