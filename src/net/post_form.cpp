/*
 * Sends an already encoded form and streams the reply to a file in small blocks. OpenPostRequest
 * does the set-up and proxy probe first, then the form goes out in one call, and only then is the
 * reply file opened. The handles, the file and the wait hook are all released by scope, so each
 * early return cleans up after itself.
 */
#include "net/post_form.h"

#include <cstdio>
#include <memory>

#include "internet/header_field.h"
#include "internet/wait_hook.h"
#include "net/internet_error.h"
#include "net/post_request.h"
#include "runtime/utf.h"
#include "ui/dialog_window.h"

namespace mivora::net {
namespace {

constexpr DWORD kReadSize = 1023;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

PostFormResult PostUrlEncodedForm(const WebContext& context, const std::u16string& agent, const std::u16string& url,
                                  const std::u16string& referer, const std::u16string& formBody,
                                  const std::string& replyFile) {
  if (!zyvo::internet::IsHeaderSafe(referer)) return PostFormFailed;
  // The caller's windows keep answering (painting, a click) while the portal
  // takes its time, one pending message per wake of each wait.
  const zyvo::internet::WhileWaiting dispatching([] { zyvo::ui::DispatchOnePendingMessage(); });
  PostRequest post;
  // The cast relies on kPostFailed and kPostUnsupportedScheme having the same numbers, 0 and 10,
  // as their PostFormResult counterparts.
  if (const std::optional<int> failed = OpenPostRequest(context, PostKind::Form, agent, url, post))
    return static_cast<PostFormResult>(*failed);

  const std::u16string headers = u"Content-Type: application/x-www-form-urlencoded\r\nReferer: " + referer + u"\r\n";
  std::string body = zyvo::Utf16ToUtf8(formBody);
  if (!HttpSendRequest(post.request.get(), headers.c_str(), static_cast<DWORD>(headers.size()), body.data(),
                       static_cast<DWORD>(body.size()))) {
    ReportInternetError(u"Error making request");
    return PostFormFailed;
  }

  // Opening truncates the file, so a failure before this point leaves an older reply untouched,
  // while a later one can leave part of the new reply.
  const std::unique_ptr<std::FILE, FileCloser> reply(std::fopen(replyFile.c_str(), "wb"));
  if (!reply) return PostFormFailed;
  char buffer[kReadSize];
  for (;;) {
    DWORD received = 0;
    if (!InternetReadFile(post.request.get(), buffer, kReadSize, &received)) return PostFormFailed;
    // A successful read of zero bytes marks the end of the body; a short block does not.
    if (received == 0) break;
    if (std::fwrite(buffer, 1, received, reply.get()) != received) return PostFormFailed;
  }
  // fwrite may only have filled the stream's buffer, so a full disk can first show here; the
  // closer ignores what fclose returns.
  return std::fflush(reply.get()) == 0 ? PostFormSaved : PostFormFailed;
}

}  // namespace mivora::net
