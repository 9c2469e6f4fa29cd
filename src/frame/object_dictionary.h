// ObjectDictionary: objects under string keys, kept in ascending key order.
//
// Keys compare by their UTF-16 code units (case-sensitive, no locale rules),
// so "B" < "a" < "b"; that order is the order of the 1-based integer indices.
// Each entry holds one reference to its object, taken by Add and released
// when the entry is replaced or removed. Adding under an existing key replaces
// that entry's object. An index VARIANT is either an integer (VT_I4 or VT_I2,
// a 1-based position) or a string (VT_BSTR, the exact key).
//
// Results:
// - E_POINTER: a null out pointer.
// - E_INVALIDARG: Add with an empty or null key or a null object; an index of
//   another variant type, a position outside 1..Count, or a key not present.
// - E_OUTOFMEMORY: the key or the entry could not be stored.
// Every failure leaves the dictionary unchanged. Objects are released only
// once the dictionary is consistent again, so a released object may call
// back into it. Apartment-threaded: no locks.
#pragma once

#include <vector>

#include "MivoraFileHelper.h"
#include "frame/com_object.h"

namespace mivora::frame {

class CObjectDictionary final : public ComObject<CObjectDictionary, IObjectDictionary> {
 public:
  // IObjectDictionary
  HRESULT Add(BSTR key, IUnknown* pElement) override;
  HRESULT get_Count(LONG* lCount) override;
  // The found object as a new IUnknown reference (its QueryInterface answer).
  HRESULT get_Item(VARIANT index, IUnknown** pValue) override;
  HRESULT Remove(VARIANT index) override;
  HRESULT RemoveAll() override;

 private:
  struct Entry {
    zyvo::Bstr key;
    zyvo::ComPtr<IUnknown> object;
  };
  using Entries = std::vector<Entry>;

  // The first entry whose key is not below key.
  Entries::iterator LowerBound(std::u16string_view key);
  // The entry an index VARIANT names; E_INVALIDARG when there is none.
  HRESULT Find(const VARIANT& index, Entries::iterator* found);

  Entries entries_;
};

}  // namespace mivora::frame
