// An internet handle that closes itself, so every path of an operation
// releases the session and request it opened.
#pragma once

#include <utility>

#include "zyvo/internet.h"

namespace mivora::net {

class InternetHandle {
 public:
  InternetHandle() = default;
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() { Reset(); }
  InternetHandle(InternetHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  HINTERNET get() const { return handle_; }
  // For calls that replace the handle in place (the token step).
  HINTERNET& ref() { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_) InternetCloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HINTERNET handle_ = nullptr;
};

// The reply's numeric HTTP status, 0 when it cannot be read.
inline DWORD StatusOf(HINTERNET request) {
  DWORD status = 0, length = sizeof status;
  return HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ? status
                                                                                                             : 0;
}

}  // namespace mivora::net
