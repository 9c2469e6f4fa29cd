// The compiled form of a type library: constant tables that the type library
// compiler (tools/midl) generates from an IDL source and that a component
// library carries. The runtime's LoadTypeLib finds them in a library file
// through the exported symbol kTypeLibrarySymbol and serves them through
// ITypeLib and ITypeInfo.
#pragma once

#include "zyvo/types.h"

namespace zyvo::typelib {

inline constexpr const char* kTypeLibrarySymbol = "ZyvoTypeLibraryDescription";

enum class TypeKind : int { Enumeration, Interface, Class };

enum class Direction : int { In, Out, InOut, OutRetval };

// Automation types that can appear in a signature.
enum class ValueType : int { Long, Bool, Double, String, Variant, Unknown, Enumeration, Interface };

enum class MethodKind : int { Method, PropertyGet, PropertyPut };

struct Parameter {
  const char16_t* name;
  ValueType type;
  const char16_t* typeName;  // the enumeration or interface named, else null
  Direction direction;
};

struct Method {
  const char16_t* name;
  MethodKind kind;
  LONG dispatchId;
  int slot;  // position in the vtable, 3 for the first method after IUnknown
  const char16_t* helpString;  // may be null
  const Parameter* parameters;
  int parameterCount;
};

struct EnumMember {
  const char16_t* name;
  LONG value;
};

struct ClassInterface {
  const char16_t* name;  // the interface
  bool isDefault;
};

struct TypeDescription {
  TypeKind kind;
  const char16_t* name;
  GUID guid;
  const char16_t* helpString;
  // Enumerations
  const EnumMember* members;
  int memberCount;
  // Interfaces
  const Method* methods;
  int methodCount;
  // Classes
  const ClassInterface* interfaces;
  int interfaceCount;
};

struct LibraryDescription {
  const char16_t* name;
  GUID libraryId;
  WORD majorVersion;
  WORD minorVersion;
  const char16_t* helpString;
  const char16_t* helpFile;  // null when the library names no help file
  const TypeDescription* types;
  int typeCount;
};

}  // namespace zyvo::typelib
