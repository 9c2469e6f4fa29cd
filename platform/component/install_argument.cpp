#include "component/install_argument.h"

namespace zyvo {

bool IsPerUserInstallArgument(LPCWSTR commandLine) {
  if (!commandLine) return false;
  constexpr char16_t kUser[] = u"user";
  // Five characters: the four letters and the terminating null.
  for (int i = 0; i < 5; ++i) {
    char16_t c = commandLine[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kUser[i]) return false;
  }
  return true;
}

}  // namespace zyvo
