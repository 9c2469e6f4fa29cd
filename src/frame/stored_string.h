// Keeping a caller's string: the classes that hold strings store their own
// copy of what a setter receives and hand out copies with zyvo::Bstr::CopyTo.
#pragma once

#include <string_view>

#include "zyvo/com_ptr.h"

namespace mivora::frame {

// Replaces slot with a copy of value, of the same length (embedded nulls
// kept); a null value stores the empty (null) string. E_OUTOFMEMORY leaves
// slot as it was. value may be the string slot holds.
inline HRESULT StoreCopy(zyvo::Bstr& slot, BSTR value) noexcept {
  BSTR copy = nullptr;
  if (value) {
    copy = SysAllocStringByteLen(reinterpret_cast<const char*>(value), SysStringByteLen(value));
    if (!copy) return E_OUTOFMEMORY;
  }
  slot.Attach(copy);
  return S_OK;
}

// An [in, out] string: frees what slot held and gives it a copy of text
// (null when text is empty). E_OUTOFMEMORY leaves slot null.
inline HRESULT ReplaceString(BSTR* slot, std::u16string_view text) noexcept {
  SysFreeString(*slot);
  *slot = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return text.empty() || *slot ? S_OK : E_OUTOFMEMORY;
}

}  // namespace mivora::frame
