// Reading a multipart/form-data body piece by piece as it arrives, so that a
// file part of any size passes through in bounded memory: the parts' headers
// are parsed, their contents handed on as they come.
//
// The parts are found by their delimiter lines ("--" and the boundary, after
// a line end unless the body starts with one); text before the first and
// after the closing one ("--" boundary "--") is ignored.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zyvo::portal {

struct PartHeaders {
  std::string name;         // the Content-Disposition's name
  std::string fileName;     // its filename, as sent (quotes inside kept); empty when none
  bool hasFileName = false;
  std::string contentType;  // empty when none
};

class PartReceiver {
 public:
  virtual void Begin(const PartHeaders& headers) = 0;
  virtual void Data(std::string_view bytes) = 0;
  virtual void End() = 0;

 protected:
  ~PartReceiver() = default;
};

class MultipartStream {
 public:
  MultipartStream(std::string_view boundary, PartReceiver& receiver);

  // The next piece of the body; false once the body is malformed (a part's
  // headers too long or without their empty line, a delimiter followed by
  // anything but a line end or "--"), after which nothing more is read.
  bool Feed(std::string_view piece);
  // The closing delimiter has been read.
  bool Complete() const { return state_ == State::Epilogue; }

 private:
  enum class State { Preamble, AfterDelimiter, Headers, Content, Epilogue, Malformed };
  // Works through the buffered bytes; false when it needs more.
  bool Step();

  const std::string delimiter_;  // CR LF "--" boundary
  PartReceiver& receiver_;
  State state_ = State::Preamble;
  std::string buffer_;
};

// The boundary parameter of a multipart/form-data Content-Type (quotes
// removed); empty when the type is another or names none.
std::string BoundaryOf(std::string_view contentType);

}  // namespace zyvo::portal
