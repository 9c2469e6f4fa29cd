// The text that tells the user why the portal refused a sign-in, made from the
// "message" and "details" values of its error reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "zyvo/types.h"

namespace mivora::net {

// The string resources the text is made of.
enum SignInErrorString : UINT {
  kPortalNameString = 113,         // "Mivora Online"
  kMessageAndDetailsString = 208,  // portal name, message, details
  kDetailsOnlyString = 210,        // portal name, details
  kMessageOnlyString = 212,        // portal name, message
  kUnknownReasonString = 214,      // portal name
};

// Gives the text of a string resource by id; empty when there is none. The
// library passes LoadResString (frame/resource_module.h), so the texts come
// from the current resource module, translated where it carries them.
using StringResourceLookup = std::function<std::u16string(UINT id)>;

// "Error signing on to <portal name>." followed by the message and the details
// that are not empty (or "Unknown reason" when both are), from the texts
// strings gives. Each "%s" of a text takes the next argument as it is; a "%s"
// beyond the arguments stands for nothing and "%%" for one percent sign.
std::u16string ComposeSignInError(std::u16string_view message, std::u16string_view details,
                                  const StringResourceLookup& strings);

}  // namespace mivora::net
