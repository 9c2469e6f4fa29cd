#include "net/sign_in_error.h"

#include <initializer_list>

namespace mivora::net {
namespace {

// Fills the "%s" places of a resource text in order. The arguments are copied
// as they are, so a "%s" inside the portal's message stays text.
std::u16string FillPlaces(std::u16string_view text, std::initializer_list<std::u16string_view> arguments) {
  std::u16string filled;
  auto next = arguments.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t following = i + 1 < text.size() ? text[i + 1] : u'\0';
    if (text[i] == u'%' && following == u's') {
      if (next != arguments.end()) filled += *next++;
      ++i;
    } else if (text[i] == u'%' && following == u'%') {
      filled += u'%';
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

}  // namespace

std::u16string ComposeSignInError(std::u16string_view message, std::u16string_view details,
                                  const StringResourceLookup& strings) {
  const std::u16string portal = strings(kPortalNameString);
  if (!message.empty() && !details.empty()) {
    return FillPlaces(strings(kMessageAndDetailsString), {portal, message, details});
  }
  if (!details.empty()) return FillPlaces(strings(kDetailsOnlyString), {portal, details});
  if (!message.empty()) return FillPlaces(strings(kMessageOnlyString), {portal, message});
  return FillPlaces(strings(kUnknownReasonString), {portal});
}

}  // namespace mivora::net
