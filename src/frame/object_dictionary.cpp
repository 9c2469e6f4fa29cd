/*
 * Keeps the entries in a vector sorted by key, so one binary search serves string lookups and also
 * finds the insertion place. Find turns an index VARIANT into an iterator for get_Item and Remove;
 * Add searches by itself because it needs the place even when the key is absent. Where a reference
 * is dropped, it is first moved into a local, so the release comes after the vector has changed.
 */
#include "frame/object_dictionary.h"

#include <algorithm>
#include <utility>

#include "frame/stored_string.h"
#include "zyvo/guarded_call.h"

namespace mivora::frame {

CObjectDictionary::Entries::iterator CObjectDictionary::LowerBound(std::u16string_view key) {
  // u16string_view compares code unit by code unit, as unsigned values.
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, std::u16string_view wanted) { return entry.key.View() < wanted; });
}

HRESULT CObjectDictionary::Find(const VARIANT& index, Entries::iterator* found) {
  LONG position = 0;
  switch (index.vt) {
    case VT_I4:
      position = index.lVal;
      break;
    case VT_I2:
      position = index.iVal;
      break;
    case VT_BSTR: {
      const std::u16string_view key = zyvo::BstrView(index.bstrVal);
      *found = LowerBound(key);
      // The search gives only the nearest place, so the key is compared too: with keys "a" and
      // "c", looking for "b" lands on "c".
      return *found != entries_.end() && (*found)->key.View() == key ? S_OK : E_INVALIDARG;
    }
    default:
      return E_INVALIDARG;
  }
  // With three entries, 1 maps to the first and 3 to the last, while 0 and 4 are refused.
  if (position < 1 || static_cast<std::size_t>(position) > entries_.size()) return E_INVALIDARG;
  *found = entries_.begin() + (position - 1);
  return S_OK;
}

HRESULT CObjectDictionary::Add(BSTR key, IUnknown* pElement) {
  if (SysStringLen(key) == 0 || !pElement) return E_INVALIDARG;
  return zyvo::GuardedCall([&] {
    zyvo::ComPtr<IUnknown> object(pElement);
    const std::u16string_view wanted = zyvo::BstrView(key);
    auto place = LowerBound(wanted);
    if (place != entries_.end() && place->key.View() == wanted) {
      // The old object goes when this function returns, after the entry holds the new one.
      place->object.Swap(object);
      return S_OK;
    }
    // The entry is completed in a local first, so a failed key copy returns before the vector is
    // touched and place is still valid for the insert.
    Entry entry;
    if (const HRESULT hr = StoreCopy(entry.key, key); FAILED(hr)) return hr;
    entry.object = std::move(object);
    entries_.insert(place, std::move(entry));
    return S_OK;
  });
}

HRESULT CObjectDictionary::get_Count(LONG* lCount) {
  if (!lCount) return E_POINTER;
  *lCount = static_cast<LONG>(entries_.size());
  return S_OK;
}

HRESULT CObjectDictionary::get_Item(VARIANT index, IUnknown** pValue) {
  if (!pValue) return E_POINTER;
  *pValue = nullptr;
  Entries::iterator found;
  if (const HRESULT hr = Find(index, &found); FAILED(hr)) return hr;
  return found->object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pValue));
}

HRESULT CObjectDictionary::Remove(VARIANT index) {
  Entries::iterator found;
  if (const HRESULT hr = Find(index, &found); FAILED(hr)) return hr;
  const zyvo::ComPtr<IUnknown> removed = std::move(found->object);
  entries_.erase(found);
  return S_OK;
}

HRESULT CObjectDictionary::RemoveAll() {
  // The local vector holds the references until return, so an object calling back during its
  // release finds an empty dictionary.
  const Entries removed = std::exchange(entries_, {});
  return S_OK;
}

}  // namespace mivora::frame
