// The sign-in error text: which string resource each combination of message
// and details takes, and how the resource texts are filled.
#include <gtest/gtest.h>

#include <string>

#include "net/sign_in_error.h"
#include "runtime/utf.h"
#include "sign_in_strings.h"

namespace mivora::net {
namespace {

using testing::BuiltInSignInString;

// An empty string counts as absent. In the built-in table both texts take 208, details alone 210,
// message alone 212 and neither 214, whose "Unknown reason" is part of the resource. The first
// place takes the portal name, string 113.
TEST(ComposeSignInError, MessageAndDetailsChooseTheText) {
  struct Case {
    std::u16string message, details, text;
  };
  const Case cases[] = {
      {u"Unable to generate token.", u"Invalid username or password.",
       u"Error signing on to Mivora Online.\r\n\r\nMessage\t: Unable to generate token.\r\n"
       u"Details\t: Invalid username or password."},
      {u"", u"Invalid username or password.",
       u"Error signing on to Mivora Online.\r\n\r\nDetails\t: Invalid username or password."},
      {u"Unable to generate token.", u"",
       u"Error signing on to Mivora Online.\r\n\r\nMessage\t: Unable to generate token."},
      {u"", u"", u"Error signing on to Mivora Online.\r\n\r\nMessage\t: Unknown reason"},
      // The portal's texts are inserted as they are, never read as places.
      {u"100% %s done %%", u"",
       u"Error signing on to Mivora Online.\r\n\r\nMessage\t: 100% %s done %%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(c.message + u" / " + c.details));
    EXPECT_EQ(ComposeSignInError(c.message, c.details, BuiltInSignInString), c.text);
  }
}

// Only %s is a place and %% gives one percent sign; all else is kept. So 100%% %d %s% becomes 100%
// %d P%, with the last percent sign left alone. Places beyond the three arguments are filled with
// nothing, which leaves the two bars at the end of P|m|d||.
TEST(ComposeSignInError, TranslatedTextsAreFilledInOrderAndNeverBeyondTheArguments) {
  struct Case {
    const char* what;
    std::u16string resourceText, text;
  };
  const Case cases[] = {
      {"places in order", u"%s|%s|%s", u"P|m|d"},
      {"more places than arguments", u"%s|%s|%s|%s|%s", u"P|m|d||"},
      {"percent signs", u"100%% %d %s%", u"100% %d P%"},
      {"no places", u"fixed", u"fixed"},
      {"missing resource", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives the case's text for any id but the portal name, so the result does not depend on which
    // resource is chosen.
    const auto strings = [&c](unsigned id) { return id == kPortalNameString ? u"P" : c.resourceText; };
    EXPECT_EQ(ComposeSignInError(u"m", u"d", strings), c.text);
  }
}

}  // namespace
}  // namespace mivora::net
