// StringList: an ordered list of strings, indexed from 0.
//
// The list keeps its own copies: Add and put_Element store a copy of the
// caller's string, get_Element hands out a new copy that the caller frees, and
// removing an element frees the list's copy. Strings are kept exactly as given
// (no trimming or case change); duplicates and empty strings are allowed, and a
// null string is the empty string (get_Element may hand it out as null).
//
// Results:
// - E_POINTER: a null out pointer.
// - E_INVALIDARG: get_Element outside 0..Count - 1 (the out string is null).
// - S_OK without a change: put_Element or Remove outside 0..Count - 1.
// - E_OUTOFMEMORY: a copy could not be made; the list is unchanged.
// Apartment-threaded: no locks.
#pragma once

#include <vector>

#include "MivoraFileHelper.h"
#include "frame/com_object.h"

namespace mivora::frame {

class CStringList final : public ComObject<CStringList, IStringList> {
 public:
  // IStringList
  HRESULT get_Count(LONG* Count) override;
  HRESULT get_Element(LONG index, BSTR* Element) override;
  HRESULT put_Element(LONG index, BSTR newVal) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;
  HRESULT Add(BSTR Element) override;

 private:
  bool Holds(LONG index) const { return index >= 0 && static_cast<std::size_t>(index) < elements_.size(); }

  std::vector<zyvo::Bstr> elements_;
};

}  // namespace mivora::frame
