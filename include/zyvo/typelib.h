// Type libraries of the platform runtime (libzyvoplatform): loading the type
// library that a component library carries, reading it through ITypeLib and
// ITypeInfo, and writing or removing its registration (the TypeLib and
// Interface keys).
//
// A type library file is a shared library that exports the compiled tables of
// the type library (tools/midl writes them from an IDL source); the component
// library MivoraFileHelper is one. ITypeLib and ITypeInfo here are this
// runtime's own narrow interfaces: they have only the methods below, so their
// identifiers are not those of any other platform's interfaces.
//
// Ownership: every TLIBATTR, TYPEATTR, FUNCDESC and VARDESC handed out is
// freed with the matching Release... method of the object that made it; every
// BSTR handed out belongs to the caller (SysFreeString). A type library and
// all its type descriptions share one reference count: any of them keeps the
// library file loaded while the caller holds it.
//
// Threads: the objects are read-only after loading and may be used from any
// thread.
#pragma once

#include "zyvo/automation.h"
#include "zyvo/locale.h"
#include "zyvo/types.h"

// ---------------------------------------------------------------- descriptions

// What a type description describes. The numbers are the platform's.
enum TYPEKIND : int {
  TKIND_ENUM = 0,
  TKIND_INTERFACE = 3,
  TKIND_COCLASS = 5,
};

// The system a type library is built for. This platform has one kind, the
// 64-bit one (the platform's number); its registration key is named "linux64".
enum SYSKIND : int {
  SYS_WIN64 = 3,
};

// Identifies a member of a type: a method's dispatch id, or, for an
// enumeration member, ZYVO_ENUM_MEMBERID_BASE plus its index. MEMBERID_NIL stands
// for the type itself.
using MEMBERID = LONG;
inline constexpr MEMBERID MEMBERID_NIL = -1;
inline constexpr MEMBERID ZYVO_ENUM_MEMBERID_BASE = 0x40000000;

// A reference from one type to another inside the same library (a class's
// interface), resolved with ITypeInfo::GetRefTypeInfo.
using HREFTYPE = DWORD;

// How a method is invoked.
enum INVOKEKIND : int {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
};

// What a class's interface is to it (GetImplTypeFlags).
inline constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;

// The kind of an enumeration member (the only kind of variable described).
enum VARKIND : int {
  VAR_CONST = 2,
};

struct TLIBATTR {
  GUID guid;  // the library identifier
  LCID lcid;  // LOCALE_NEUTRAL: the libraries of this project are not localized
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;  // always 0 (no restricted, control or hidden library here)
};

struct TYPEATTR {
  GUID guid;
  LCID lcid;
  TYPEKIND typekind;
  WORD cFuncs;      // methods of an interface, in slot order
  WORD cVars;       // members of an enumeration
  WORD cImplTypes;  // interfaces of a class; 0 for the others (IUnknown, the base
                    // of every interface, is not described)
  WORD cbSizeVft;   // bytes of an interface's vtable, IUnknown's three slots included
  WORD wMajorVerNum;
  WORD wMinorVerNum;
};

struct FUNCDESC {
  MEMBERID memid;  // the dispatch id; a property's getter and setter share one
  INVOKEKIND invkind;
  SHORT cParams;
  SHORT oVft;  // byte offset of the method's vtable slot: slot * sizeof(void*)
};

struct VARDESC {
  MEMBERID memid;
  VARKIND varkind;
  LONG lValue;  // the enumeration member's value
};

// ---------------------------------------------------------------- interfaces

struct ITypeLib;

// Describes one type of a type library.
//
// Failures common to its methods: E_INVALIDARG for a required out pointer that
// is null; TYPE_E_ELEMENTNOTFOUND for an index or member id that the type does
// not have; E_OUTOFMEMORY. Out pointers are set to null (or 0) on failure.
struct ITypeInfo : IUnknown {
  virtual HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
  // The index-th method of an interface, in slot order.
  virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
  // The index-th member of an enumeration; its name comes from GetNames or
  // GetDocumentation with its memid.
  virtual HRESULT GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
  // The names of a member: a method's name followed by its parameters' names,
  // or an enumeration member's name; at most cMaxNames of them go into
  // rgBstrNames and *pcNames says how many. Where a getter and a setter share
  // a member id, the one first in slot order is described.
  virtual HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) = 0;
  // The index-th interface of a class, as a reference for GetRefTypeInfo.
  virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
  // IMPLTYPEFLAG_FDEFAULT for a class's default interface, else 0.
  virtual HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
  // Name, help string, help context (always 0) and help file (the library's)
  // of the type (MEMBERID_NIL) or one of its members. Each out pointer may be
  // null; a text the library does not have comes back as a null BSTR.
  virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                   BSTR* pBstrHelpFile) = 0;
  virtual HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
  // The library this type belongs to (one reference) and the type's index in
  // it; pIndex may be null.
  virtual HRESULT GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
  virtual void ReleaseVarDesc(VARDESC* pVarDesc) = 0;
};

// A loaded type library: its types in source order (enumerations, interfaces,
// classes) and its attributes. Failures as for ITypeInfo.
struct ITypeLib : IUnknown {
  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
  virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
  // Name, help string, help context (always 0) and help file of the index-th
  // type, or of the library itself for index -1. Each out pointer may be null;
  // a text the library does not have comes back as a null BSTR.
  virtual HRESULT GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                   BSTR* pBstrHelpFile) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};

// {33B37366-A381-4609-9BC9-D2813976F778}
inline constexpr IID IID_ITypeLib = {0x33B37366, 0xA381, 0x4609, {0x9B, 0xC9, 0xD2, 0x81, 0x39, 0x76, 0xF7, 0x78}};
// {20174D7D-08A9-48A7-A1E8-7E6D72363C83}
inline constexpr IID IID_ITypeInfo = {0x20174D7D, 0x08A9, 0x48A7, {0xA1, 0xE8, 0x7E, 0x6D, 0x72, 0x36, 0x3C, 0x83}};
template <>
struct InterfaceIdOf<ITypeLib> {
  static constexpr const IID& value = IID_ITypeLib;
};
template <>
struct InterfaceIdOf<ITypeInfo> {
  static constexpr const IID& value = IID_ITypeInfo;
};

// The marshaller named by every registered interface (ProxyStubClsid32).
// {00020424-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_PSOAInterface = {0x00020424, 0x0000, 0x0000,
                                              {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---------------------------------------------------------------- functions

// Loads the type library of a library file: dlopen (RTLD_NOW | RTLD_LOCAL) and
// its exported tables. A path without a slash is taken relative to the current
// folder, never searched for. On success *pptlib holds one reference; the file
// stays loaded until the last reference to the library or one of its types is
// released. TYPE_E_CANTLOADLIBRARY when the file does not exist, cannot be
// loaded or carries no type library; E_INVALIDARG for a null argument.
ZYVO_API HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);

// Registers a type library machine-wide, under HKEY_CLASSES_ROOT:
//   TypeLib\{LIBID}\<major>.<minor>            default: the library's help string (its name when it has none)
//     0\linux64                                 default: szFullPath
//     FLAGS                                     default: "0"
//     HELPDIR                                   default: szHelpDir, empty when null
//   Interface\{IID}                             for each interface; default: the interface's name
//     ProxyStubClsid, ProxyStubClsid32          default: {00020424-0000-0000-C000-000000000046}
//     TypeLib                                   default: {LIBID}; value Version: "<major>.<minor>"
// Versions are written in hex, as registered versions are. Existing keys are
// overwritten. E_INVALIDARG for a null library or path; a registry failure as
// HRESULT_FROM_WIN32 of its code (what was written before it stays); a failure
// of the library's own methods as they answer it.
ZYVO_API HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// The same under HKEY_CURRENT_USER\Software\Classes.
ZYVO_API HRESULT RegisterTypeLibForUser(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);

// Removes a registration made by RegisterTypeLib: the locale key of the
// version; then, when the version has no locale left, the version key and the
// Interface keys whose TypeLib names this library and version (found by
// scanning the Interface keys, so this works when the file is gone); then,
// when the library has no version left, its TypeLib key. Removing what is not
// registered is not a failure: S_OK, so that undoing a registration that
// stopped half-way always succeeds. E_INVALIDARG for a syskind other than
// SYS_WIN64; a registry failure as HRESULT_FROM_WIN32 of its code.
ZYVO_API HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid, SYSKIND syskind);
// The same under HKEY_CURRENT_USER\Software\Classes.
ZYVO_API HRESULT UnRegisterTypeLibForUser(REFGUID libID, WORD wMajorVerNum, WORD wMinorVerNum, LCID lcid,
                                          SYSKIND syskind);
