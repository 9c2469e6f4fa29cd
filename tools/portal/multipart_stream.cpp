/*
 * Splits a multipart body, fed in pieces of any size, into calls on a PartReceiver: Begin with the
 * parsed headers, Data as content arrives, then End. Feed appends to buffer_ and repeats Step
 * until it needs more bytes or parsing is over. Step moves state_ from Preamble to AfterDelimiter,
 * Headers and Content, and back to AfterDelimiter at the next delimiter; Epilogue and Malformed
 * are final. Content is passed on as soon as it cannot belong to a delimiter, so a part is never
 * gathered whole.
 */
#include "portal/multipart_stream.h"

#include <strings.h>

namespace zyvo::portal {
namespace {

constexpr std::size_t kHeadersLimit = 16 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && strncasecmp(text.data(), start.data(), start.size()) == 0;
}

// The value of `parameter="..."` in a Content-Disposition line. A file name
// runs to the line's last quote, since clients send quotes in names as they
// are; a name runs to the next quote.
bool QuotedParameter(std::string_view line, std::string_view parameter, bool toLastQuote, std::string& value) {
  const std::string key = std::string(parameter) + "=\"";
  for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    // "name" must not be the end of "filename".
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != ';') continue;
    const std::size_t start = at + key.size();
    const std::size_t end = toLastQuote ? line.rfind('"') : line.find('"', start);
    // Without a closing quote, rfind lands on the opening one, just before start, and the
    // parameter is refused.
    if (end == std::string_view::npos || end < start) return false;
    value = std::string(line.substr(start, end - start));
    return true;
  }
  return false;
}

PartHeaders ParseHeaders(std::string_view block) {
  PartHeaders headers;
  while (!block.empty()) {
    const std::size_t end = block.find(kLineEnd);
    const std::string_view line = block.substr(0, end);
    if (StartsWithNoCase(line, "Content-Disposition:")) {
      QuotedParameter(line, "name", false, headers.name);
      // An empty file name still sets hasFileName, which tells it from a part that has none.
      headers.hasFileName = QuotedParameter(line, "filename", true, headers.fileName);
    } else if (StartsWithNoCase(line, "Content-Type:")) {
      std::string_view type = line.substr(13);
      while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
      headers.contentType = std::string(type);
    }
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + kLineEnd.size());
  }
  return headers;
}

}  // namespace

// The delimiter begins with a line end, so buffer_ starts with one too: a body that opens directly
// with its boundary then matches like any other.
MultipartStream::MultipartStream(std::string_view boundary, PartReceiver& receiver)
    : delimiter_("\r\n--" + std::string(boundary)), receiver_(receiver), buffer_(kLineEnd) {}

bool MultipartStream::Feed(std::string_view piece) {
  if (state_ == State::Malformed) return false;
  if (state_ == State::Epilogue) return true;
  buffer_.append(piece);
  while (Step()) {
  }
  // True means nothing malformed so far, not that the closing delimiter was seen.
  return state_ != State::Malformed;
}

bool MultipartStream::Step() {
  switch (state_) {
    case State::Preamble:
    case State::Content: {
      // For boundary "XY" the delimiter has 6 characters. With 10 bytes held and no match, safe is
      // 5: the last 5 may begin a delimiter and wait for the next piece.
      const std::size_t at = buffer_.find(delimiter_);
      // What cannot be the start of a delimiter is passed on (or dropped) now.
      const std::size_t safe = at != std::string::npos ? at
                               : buffer_.size() >= delimiter_.size() ? buffer_.size() - delimiter_.size() + 1
                                                                     : 0;
      // The view points into buffer_, which is erased next, so it is valid only during the call.
      if (state_ == State::Content && safe > 0) receiver_.Data(std::string_view(buffer_).substr(0, safe));
      if (at == std::string::npos) {
        buffer_.erase(0, safe);
        return false;
      }
      if (state_ == State::Content) receiver_.End();
      buffer_.erase(0, at + delimiter_.size());
      state_ = State::AfterDelimiter;
      return true;
    }
    case State::AfterDelimiter:
      // Two bytes decide: "--" closes the body, a line end opens a part.
      if (buffer_.size() < 2) return false;
      if (buffer_.starts_with("--")) {
        state_ = State::Epilogue;
        buffer_.clear();
        return false;
      }
      if (!buffer_.starts_with(kLineEnd)) {
        state_ = State::Malformed;
        return false;
      }
      buffer_.erase(0, kLineEnd.size());
      state_ = State::Headers;
      return true;
    case State::Headers: {
      // The empty line ends the headers; a part may have none at all.
      const std::size_t end = buffer_.starts_with(kLineEnd) ? 0 : buffer_.find("\r\n\r\n");
      if (end == std::string::npos) {
        // Keeps buffer_ from growing without end when the empty line never comes.
        if (buffer_.size() > kHeadersLimit) state_ = State::Malformed;
        return false;
      }
      receiver_.Begin(ParseHeaders(std::string_view(buffer_).substr(0, end)));
      // Without headers one line end goes; with a 30-byte block, 34 bytes go.
      buffer_.erase(0, end == 0 ? kLineEnd.size() : end + 2 * kLineEnd.size());
      state_ = State::Content;
      return true;
    }
    case State::Epilogue:
    case State::Malformed:
      return false;
  }
  return false;
}

std::string BoundaryOf(std::string_view contentType) {
  if (!StartsWithNoCase(contentType, "multipart/form-data")) return "";
  for (std::size_t at = 0; (at = contentType.find(';', at)) != std::string_view::npos;) {
    // Stepping past the semicolon lets the next find reach the following parameter.
    std::string_view parameter = contentType.substr(++at);
    while (!parameter.empty() && parameter.front() == ' ') parameter.remove_prefix(1);
    if (!StartsWithNoCase(parameter, "boundary=")) continue;
    std::string_view value = parameter.substr(9);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return "";
}

}  // namespace zyvo::portal
