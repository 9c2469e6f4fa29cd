// Internet handles: tokens for live objects, never reused, so that a closed
// or made-up handle is refused instead of followed. A handle made from
// another (a request from a connection) is closed with it.
#pragma once

#include <memory>

#include "internet/internet_objects.h"

namespace zyvo::internet {

HINTERNET AddHandle(std::shared_ptr<InternetObject> object, HINTERNET parent);
// Closes the handle and its descendants; false when it is not a live handle.
bool CloseHandleTree(HINTERNET handle);

// The object behind a live handle, or null with the thread's last error set:
// ERROR_INVALID_HANDLE, or ERROR_INTERNET_INCORRECT_HANDLE_TYPE when it is
// another kind than asked for.
std::shared_ptr<InternetObject> LookUpObject(HINTERNET handle);
template <typename T>
std::shared_ptr<T> LookUpHandle(HINTERNET handle);

}  // namespace zyvo::internet
