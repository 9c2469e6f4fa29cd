// The table of creatable classes, in the order registration walks it. Each
// row names a class by identifier and registry names and says how to create
// an instance: the class's own creation function (ComObject::CreateInstance).
#pragma once

#include <span>

#include "frame/com_object.h"
#include "zyvo/types.h"

namespace mivora::library {

struct ClassEntry {
  const CLSID& clsid;
  const char16_t* className;    // the coclass name
  const char16_t* progId;       // version-dependent, "MivoraFileHelper.X.1"
  const char16_t* description;  // default value of the ProgID and class keys
  bool programmable;            // writes an empty "Programmable" subkey
  frame::CreateFunction create;
};

inline constexpr std::size_t kClassCount = 15;

std::span<const ClassEntry, kClassCount> ClassTable();
// The row for a class identifier, or null.
const ClassEntry* FindClass(REFCLSID clsid);

}  // namespace mivora::library
