/*
 * Uploads a file as a multipart POST whose body is written by the caller's function, then judges
 * the result from the key and value pairs in the reply. The steps run in a fixed order: check the
 * inputs, open the request, add the headers, let the writer send everything, read the reply, scan
 * it. Each step runs only if the one before succeeded.
 */
#include "net/post_multipart.h"

#include <optional>
#include <string_view>

#include "files/path_tests.h"
#include "internet/header_field.h"
#include "net/post_request.h"
#include "net/reply_scanner.h"
#include "runtime/utf.h"
#include "ui/message_box.h"

namespace mivora::net {
namespace {

constexpr DWORD kReadSize = 1023;

std::u16string FreshBoundary() {
  GUID guid{};
  CoCreateGuid(&guid);
  // A GUID in braces takes 38 characters, and the null makes 39.
  char16_t text[39];
  StringFromGUID2(guid, text, 39);
  return text;
}

// The reply body as text, or nothing when a read fails before its end: a
// reply that broke off is no answer, whatever part of it came.
std::optional<std::u16string> ReadReply(HINTERNET request) {
  // Gathered as bytes and converted once at the end, since a UTF-8 character may be split between
  // two reads.
  std::string bytes;
  char buffer[kReadSize];
  for (;;) {
    DWORD received = 0;
    if (!InternetReadFile(request, buffer, kReadSize, &received)) return std::nullopt;
    if (received == 0) return zyvo::Utf8ToUtf16(bytes);
    bytes.append(buffer, received);
  }
}

struct UploadReply {
  std::u16string itemId, message, success;
  bool error = false;
  // Failure must be stated: a reply with neither an error key nor a success key passes as done.
  bool ReportsFailure() const { return error || ReplyKeyEquals(success, u"false"); }
};

UploadReply ScanUploadReply(std::u16string_view text) {
  UploadReply reply;
  for (const ReplyPair& pair : ScanJsonPairs(BlankQuotesAndBrackets(text))) {
    if (ReplyKeyEquals(pair.key, u"id")) reply.itemId = pair.value;
    else if (ReplyKeyEquals(pair.key, u"message")) reply.message = pair.value;
    else if (ReplyKeyEquals(pair.key, u"success")) reply.success = pair.value;
    else if (ReplyKeyEquals(pair.key, u"error")) reply.error = true;
  }
  return reply;
}

}  // namespace

PostMultipartResult PostMultipartForm(const WebContext& context, progress::CWinInetCallback* sink,
                                      const std::u16string& agent, const std::u16string& url,
                                      const std::u16string& referer, const std::u16string& filePath,
                                      const MultipartBodyWriter& writeBody, std::u16string& message,
                                      std::u16string& itemId) {
  if (!zyvo::files::IsFile(zyvo::Utf16ToUtf8(filePath))) return PostMultipartMissingFile;
  if (!zyvo::internet::IsHeaderSafe(referer)) return PostMultipartFailed;
  PostRequest post;
  {
    // The block ends the wait cursor before the body is written, on the early return as well.
    std::optional<zyvo::ui::WaitCursor> waiting;
    if (sink) waiting.emplace();
    if (const std::optional<int> failed = OpenPostRequest(context, PostKind::Multipart, agent, url, post))
      return static_cast<PostMultipartResult>(*failed);
  }

  UploadReply reply;
  // The lambda gives all exits after set-up one meeting point, so message and itemId are assigned
  // below on each of them; the returns above leave both untouched.
  const PostMultipartResult result = [&] {
    const std::u16string boundary = FreshBoundary();
    const std::u16string headers =
        u"Content-Type: multipart/form-data; Charset=UTF-8; boundary=" + boundary + u"\r\nReferer:" + referer + u"\r\n";
    // Only added here, not sent: the writer sends the request itself, and must use this same
    // boundary between its parts.
    if (!HttpAddRequestHeaders(post.request.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                               HTTP_ADDREQ_FLAG_ADD))
      return PostMultipartFailed;
    const PostMultipartResult written = writeBody(post.request.get(), sink, boundary);
    if (written != PostMultipartDone) return written;
    const std::optional<std::u16string> text = ReadReply(post.request.get());
    if (!text) return PostMultipartFailed;
    reply = ScanUploadReply(*text);
    return reply.ReportsFailure() ? PostMultipartRefused : PostMultipartDone;
  }();
  message = reply.message;
  itemId = reply.itemId;
  return result;
}

}  // namespace mivora::net
