// The library's built-in texts of the string resources a sign-in error text is
// made of, for the tests of ComposeSignInError.
#pragma once

#include <map>
#include <string>

namespace mivora::net::testing {

inline std::u16string BuiltInSignInString(unsigned id) {
  static const std::map<unsigned, std::u16string> texts = {
      {113, u"Mivora Online"},
      {208, u"Error signing on to %s.\r\n\r\nMessage\t: %s\r\nDetails\t: %s"},
      {210, u"Error signing on to %s.\r\n\r\nDetails\t: %s"},
      {212, u"Error signing on to %s.\r\n\r\nMessage\t: %s"},
      {214, u"Error signing on to %s.\r\n\r\nMessage\t: Unknown reason"},
  };
  const auto text = texts.find(id);
  return text == texts.end() ? std::u16string() : text->second;
}

}  // namespace mivora::net::testing
