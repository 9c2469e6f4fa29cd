#include "registry/name_fold.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace zyvo::registry {

std::u16string FoldName(std::u16string_view name) {
  // Full folding can grow a string (ß becomes ss), so ask for the size first
  // when the first guess is too small.
  std::u16string folded(name.size() + 8, u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), name.data(),
                      static_cast<int32_t>(name.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.assign(static_cast<std::size_t>(length), u'\0');
      continue;
    }
    // Folding only fails on bad arguments; the name itself then stands for its folded form.
    if (U_FAILURE(status)) return std::u16string(name);
    folded.resize(static_cast<std::size_t>(length));
    return folded;
  }
}

}  // namespace zyvo::registry
