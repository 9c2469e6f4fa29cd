/*
 * Carries one request to the portal and returns its reply as text by way of a temporary file.
 * PostToPortal and GetFromPortal differ only in the transfer they hand to Exchange, which owns the
 * file and records in the status how far things got. PortalAddress builds the address beforehand,
 * from the service list's base entry.
 */
#include "publish/portal_requests.h"

#include <functional>
#include <optional>

#include "files/path_tests.h"
#include "files/temporary_file.h"
#include "locale/resource_module.h"
#include "net/download_to_file.h"
#include "net/post_form.h"
#include "net/reply_scanner.h"
#include "net/service_uri_list.h"
#include "net/web_address.h"
#include "resource_ids.h"
#include "runtime/utf.h"

namespace mivora::publish {
namespace {

// Sends the request (true when it completed), then reads the saved reply.
PortalReply Exchange(const char* filePrefix, const std::function<bool(const std::string& replyFile)>& send) {
  PortalReply reply;
  const zyvo::files::TemporaryFile file(filePrefix);
  if (file.path().empty()) return reply;
  const std::string path = zyvo::Utf16ToUtf8(file.path());
  // The status is set to the coming step's failure before that step is tried, so each early return
  // already reports the right one.
  reply.status = PortalReply::RequestFailed;
  if (!send(path)) return reply;
  reply.status = PortalReply::Unreadable;
  const std::optional<std::string> bytes = zyvo::files::ReadWholeFile(path);
  if (!bytes) return reply;
  reply.text = std::u16string(net::TrimWhiteSpace(zyvo::Utf8ToUtf16(*bytes)));
  // Read says nothing about the content: an empty reply or an error text from the portal ends here
  // too.
  reply.status = PortalReply::Read;
  return reply;
}

// The publishing addresses carry the token: a plain http:// base address of
// another machine is taken as https://, so that the token never crosses the
// network in the clear.
std::u16string WithoutClearText(const std::u16string& base) {
  constexpr std::u16string_view kPlain = u"http://";
  if (!net::IsClearTextAddress(base)) return base;
  return u"https://" + base.substr(kPlain.size());
}

}  // namespace

std::u16string PortalAddress(std::u16string_view path) {
  net::LoadServiceUriList();
  std::u16string base;
  net::GetServiceUri(net::kUriBase, base);
  // Joined without a separator; the callers' paths start with sharing/, so the base address has to
  // end in a slash.
  return WithoutClearText(base) + std::u16string(path);
}

PortalReply PostToPortal(const PortalSignIn& signIn, const std::u16string& url, const char* filePrefix) {
  return Exchange(filePrefix, [&](const std::string& replyFile) {
    return net::PostUrlEncodedForm(net::MakeWebContext(), LoadResString(IDS_UPLOADER_AGENT), url, signIn.referer, u"",
                                   replyFile) == net::PostFormSaved;
  });
}

PortalReply GetFromPortal(const PortalSignIn& signIn, const std::u16string& url, const char* filePrefix) {
  return Exchange(filePrefix, [&](const std::string& replyFile) {
    // A copy for the download to work on, since url is the caller's and const.
    std::u16string address = url;
    return net::DownloadToFile(net::MakeWebContext(), nullptr, LoadResString(IDS_UPLOADER_AGENT), address,
                               signIn.referer, 0, zyvo::Utf8ToUtf16(replyFile), nullptr, false) == net::TransferDone;
  });
}

}  // namespace mivora::publish
