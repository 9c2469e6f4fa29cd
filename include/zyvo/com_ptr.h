// Owners of references, strings and variants, for hosts and for the project's
// own code: each frees what it owns when it goes, so neither a Release or
// SysFreeString can be forgotten nor anything freed twice. Header-only over
// the runtime's functions (zyvo/automation.h).
//
// Raw pointers go in and out only through named calls: Attach and Detach
// move ownership across, Get lends without it, Out and ReleaseAndGetAddressOf
// hand an emptied slot to a function that fills an [out] parameter.
//
// Failures: the constructors and copies of Bstr and Variant, and Bstr::Utf8,
// throw std::bad_alloc when memory runs out (like the standard containers);
// every other member is noexcept and reports failure as an HRESULT.
#pragma once

#include <concepts>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "zyvo/automation.h"
#include "zyvo/types.h"

namespace zyvo {

// One reference to an object of interface T.
template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Shares object: takes a reference of its own (AddRef). To take over a
  // reference the caller already owns, use Attach.
  explicit ComPtr(T* object) noexcept : object_(object) { AddRefHeld(); }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(other.Detach()) {}
  // From a pointer to a derived interface.
  template <class U>
    requires std::convertible_to<U*, T*>
  ComPtr(const ComPtr<U>& other) noexcept : ComPtr(other.Get()) {}
  template <class U>
    requires std::convertible_to<U*, T*>
  ComPtr(ComPtr<U>&& other) noexcept : object_(other.Detach()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    Swap(other);
    return *this;
  }

  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // The slot itself, for an out parameter of an empty pointer or an in/out
  // parameter. Storing through it on a non-empty pointer leaks the old
  // reference: prefer ReleaseAndGetAddressOf for out parameters.
  T** GetAddressOf() noexcept { return &object_; }
  // Releases the current reference and gives the empty slot, for an out parameter.
  T** ReleaseAndGetAddressOf() noexcept {
    Reset();
    return &object_;
  }
  // The same slot as the void** of a call that takes an interface identifier
  // and fills the slot with that interface (QueryInterface,
  // IClassFactory::CreateInstance, DllGetClassObject): the identifier must be
  // T's or that of an interface derived from T.
  void** ReleaseAndGetVoidAddressOf() noexcept { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }

  // Takes over a reference the caller owns, releasing the current one.
  void Attach(T* object) noexcept {
    T* old = std::exchange(object_, object);
    if (old) old->Release();
  }
  // Gives up the reference to the caller, who must release it.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(object_, nullptr); }
  void Reset() noexcept { Attach(nullptr); }
  void Swap(ComPtr& other) noexcept { std::swap(object_, other.object_); }

  // Fills an out parameter with a new reference (null when this is empty).
  // E_POINTER when out is null.
  HRESULT CopyTo(T** out) const noexcept {
    if (!out) return E_POINTER;
    AddRefHeld();
    *out = object_;
    return S_OK;
  }

  // Asks the object for interface iid, which must be the identifier of U.
  // On failure *out is empty; E_POINTER when out is null or this is empty,
  // else what QueryInterface answered.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const noexcept {
    if (!out) return E_POINTER;
    ComPtr<U> found;
    const HRESULT hr = object_ ? object_->QueryInterface(iid, found.ReleaseAndGetVoidAddressOf()) : E_POINTER;
    *out = SUCCEEDED(hr) ? std::move(found) : ComPtr<U>();
    return hr;
  }
  // The same, with U's identifier (InterfaceIdOf<U>).
  template <class U>
  HRESULT As(ComPtr<U>* out) const noexcept {
    return As(InterfaceIdOf<U>::value, out);
  }

 private:
  void AddRefHeld() const noexcept {
    if (object_) object_->AddRef();
  }

  T* object_ = nullptr;
};

// The text of a BSTR the caller does not own (an [in] parameter), embedded
// nulls included; empty for null.
inline std::u16string_view BstrView(BSTR text) noexcept {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// An owned BSTR. Empty and null are the same text; a default Bstr is null.
class Bstr {
 public:
  Bstr() noexcept = default;
  explicit Bstr(std::u16string_view text) : text_(Checked(SysAllocStringLen(text.data(), SizeOf(text)))) {}
  // From UTF-8 text; invalid sequences become U+FFFD.
  explicit Bstr(std::string_view utf8) : text_(Checked(ZyvoSysAllocStringUtf8(utf8.data(), SizeOf(utf8)))) {}
  Bstr(const Bstr& other) : text_(Copy(other.text_)) {}
  Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
  ~Bstr() { SysFreeString(text_); }

  Bstr& operator=(Bstr other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }

  // Lends the string (null when empty); it stays owned by this Bstr.
  BSTR Get() const noexcept { return text_; }
  UINT Length() const noexcept { return SysStringLen(text_); }
  bool Empty() const noexcept { return Length() == 0; }
  std::u16string_view View() const noexcept { return {text_, Length()}; }
  // The text as UTF-8; unpaired surrogates become U+FFFD.
  std::string Utf8() const {
    const UINT size = ZyvoSysStringToUtf8(text_, Length(), nullptr, 0);
    if (size == 0 && !Empty()) throw std::bad_alloc();
    std::string text(size, '\0');
    ZyvoSysStringToUtf8(text_, Length(), text.data(), size);
    return text;
  }

  // Frees the string and gives the empty slot, for an [out] parameter.
  BSTR* Out() noexcept {
    Reset();
    return &text_;
  }
  // The slot with the string kept, for an [in, out] parameter: the callee
  // frees or keeps what it finds and leaves its answer owned here.
  BSTR* InOut() noexcept { return &text_; }

  // Takes over a string the caller owns, freeing the current one.
  void Attach(BSTR text) noexcept {
    if (text != text_) SysFreeString(std::exchange(text_, text));
  }
  // Gives up the string to the caller, who must free it.
  [[nodiscard]] BSTR Detach() noexcept { return std::exchange(text_, nullptr); }
  void Reset() noexcept { Attach(nullptr); }

  // Fills an [out] parameter with a new copy (null when this is null).
  // E_POINTER when out is null, E_OUTOFMEMORY leaving *out null.
  HRESULT CopyTo(BSTR* out) const noexcept {
    if (!out) return E_POINTER;
    *out = TryCopy(text_);
    return *out || !text_ ? S_OK : E_OUTOFMEMORY;
  }

 private:
  template <class Text>
  static UINT SizeOf(Text text) {
    if (text.size() > std::numeric_limits<UINT>::max()) throw std::bad_alloc();
    return static_cast<UINT>(text.size());
  }
  static BSTR Checked(BSTR text) {
    if (!text) throw std::bad_alloc();
    return text;
  }
  // Same byte length, so odd lengths and embedded nulls survive.
  static BSTR TryCopy(BSTR text) noexcept {
    return text ? SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text)) : nullptr;
  }
  static BSTR Copy(BSTR text) { return text ? Checked(TryCopy(text)) : nullptr; }

  BSTR text_ = nullptr;
};

// An owned VARIANT, cleared (VariantClear) when it goes. An array still locked
// (SafeArrayAccessData without its SafeArrayUnaccessData) at that moment
// cannot be freed and is lost.
class Variant {
 public:
  Variant() noexcept { VariantInit(&value_); }
  explicit Variant(LONG value) noexcept : Variant() {
    value_.vt = VT_I4;
    value_.lVal = value;
  }
  explicit Variant(SHORT value) noexcept : Variant() {
    value_.vt = VT_I2;
    value_.iVal = value;
  }
  // VT_BOOL from a bool only (a VARIANT_BOOL is a SHORT and makes VT_I2).
  template <std::same_as<bool> Bool>
  explicit Variant(Bool value) noexcept : Variant() {
    value_.vt = VT_BOOL;
    value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  // VT_BSTR taking over the string.
  explicit Variant(Bstr text) noexcept : Variant() {
    value_.vt = VT_BSTR;
    value_.bstrVal = text.Detach();
  }
  explicit Variant(std::u16string_view text) : Variant(Bstr(text)) {}
  explicit Variant(std::string_view utf8) : Variant(Bstr(utf8)) {}
  // VT_UNKNOWN with a reference of its own (AddRef); object may be null.
  explicit Variant(IUnknown* object) noexcept : Variant() {
    value_.vt = VT_UNKNOWN;
    value_.punkVal = object;
    if (object) object->AddRef();
  }
  Variant(const Variant& other) : Variant() {
    if (FAILED(VariantCopy(&value_, &other.value_))) throw std::bad_alloc();
  }
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  ~Variant() { VariantClear(&value_); }

  Variant& operator=(Variant other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }

  // Lends the variant; it stays owned here.
  VARIANT* Get() noexcept { return &value_; }
  const VARIANT* Get() const noexcept { return &value_; }
  VARTYPE Type() const noexcept { return value_.vt; }

  // Clears the variant and gives it, empty, for an [out] parameter.
  VARIANT* Out() noexcept {
    Clear();
    return &value_;
  }
  void Clear() noexcept { VariantClear(&value_); }
  // Gives up the value to the caller (this becomes VT_EMPTY), who must clear it.
  [[nodiscard]] VARIANT Detach() noexcept {
    const VARIANT value = value_;
    VariantInit(&value_);
    return value;
  }
  // Fills an [out] parameter, which holds nothing yet, with a deep copy.
  // E_POINTER when out is null; else what VariantCopy answered.
  HRESULT CopyTo(VARIANT* out) const noexcept {
    if (!out) return E_POINTER;
    VariantInit(out);
    return VariantCopy(out, &value_);
  }

 private:
  VARIANT value_;
};

}  // namespace zyvo
