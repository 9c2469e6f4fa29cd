/*
 * Holds the strings as owned copies in a vector, with Holds as the range test that get_Element,
 * put_Element and Remove share before they index it.
 */
#include "frame/string_list.h"

#include "frame/stored_string.h"
#include "zyvo/guarded_call.h"

namespace mivora::frame {

HRESULT CStringList::get_Count(LONG* Count) {
  if (!Count) return E_POINTER;
  *Count = static_cast<LONG>(elements_.size());
  return S_OK;
}

HRESULT CStringList::get_Element(LONG index, BSTR* Element) {
  if (!Element) return E_POINTER;
  *Element = nullptr;
  if (!Holds(index)) return E_INVALIDARG;
  return elements_[index].CopyTo(Element);
}

HRESULT CStringList::put_Element(LONG index, BSTR newVal) {
  if (!Holds(index)) return S_OK;
  return StoreCopy(elements_[index], newVal);
}

HRESULT CStringList::Remove(LONG index) {
  // Later elements move down by one: removing index 1 of three strings gives the old index 2 the
  // index 1.
  if (Holds(index)) elements_.erase(elements_.begin() + index);
  return S_OK;
}

HRESULT CStringList::RemoveAll() {
  elements_.clear();
  return S_OK;
}

HRESULT CStringList::Add(BSTR Element) {
  return zyvo::GuardedCall([&] {
    // A failed allocation returns while the copy is still local, before the list grows.
    zyvo::Bstr copy;
    if (const HRESULT hr = StoreCopy(copy, Element); FAILED(hr)) return hr;
    elements_.push_back(std::move(copy));
    return S_OK;
  });
}

}  // namespace mivora::frame
