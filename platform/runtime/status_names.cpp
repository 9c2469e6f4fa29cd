/*
 * Finds the symbolic name of a status code by searching two constant tables, first the HRESULT
 * names and then the plain system error names. DescribeStatus builds on StatusName and puts the
 * hex form in front. An unknown code is no failure: it yields an empty name, and the description
 * is then the hex number alone.
 */
#include "runtime/status_names.h"

#include <cstdio>

namespace zyvo {
namespace {

struct Named {
  HRESULT code;
  const char* name;
};

// The name is the spelling of the constant itself, so value and text cannot drift apart.
#define ZYVO_NAMED(code) {code, #code}
constexpr Named kStatusNames[] = {
    ZYVO_NAMED(S_OK), ZYVO_NAMED(S_FALSE), ZYVO_NAMED(E_NOTIMPL), ZYVO_NAMED(E_NOINTERFACE),
    ZYVO_NAMED(E_POINTER), ZYVO_NAMED(E_ABORT), ZYVO_NAMED(E_FAIL), ZYVO_NAMED(E_UNEXPECTED),
    ZYVO_NAMED(E_PENDING), ZYVO_NAMED(E_ACCESSDENIED), ZYVO_NAMED(E_OUTOFMEMORY), ZYVO_NAMED(E_INVALIDARG),
    ZYVO_NAMED(CLASS_E_NOAGGREGATION), ZYVO_NAMED(CLASS_E_CLASSNOTAVAILABLE), ZYVO_NAMED(REGDB_E_CLASSNOTREG),
    ZYVO_NAMED(DISP_E_TYPEMISMATCH), ZYVO_NAMED(DISP_E_OVERFLOW), ZYVO_NAMED(DISP_E_BADVARTYPE),
    ZYVO_NAMED(DISP_E_ARRAYISLOCKED), ZYVO_NAMED(DISP_E_BADINDEX), ZYVO_NAMED(CO_E_CLASSSTRING),
    ZYVO_NAMED(TYPE_E_ELEMENTNOTFOUND), ZYVO_NAMED(TYPE_E_CANTLOADLIBRARY),
};

constexpr Named kErrorNames[] = {
    ZYVO_NAMED(ERROR_FILE_NOT_FOUND), ZYVO_NAMED(ERROR_PATH_NOT_FOUND), ZYVO_NAMED(ERROR_ACCESS_DENIED),
    ZYVO_NAMED(ERROR_INVALID_HANDLE), ZYVO_NAMED(ERROR_NOT_ENOUGH_MEMORY), ZYVO_NAMED(ERROR_OUTOFMEMORY),
    ZYVO_NAMED(ERROR_WRITE_PROTECT), ZYVO_NAMED(ERROR_LOCK_VIOLATION), ZYVO_NAMED(ERROR_INVALID_PARAMETER),
    ZYVO_NAMED(ERROR_INSUFFICIENT_BUFFER), ZYVO_NAMED(ERROR_BUSY), ZYVO_NAMED(ERROR_ALREADY_EXISTS),
    ZYVO_NAMED(ERROR_MORE_DATA), ZYVO_NAMED(ERROR_NO_MORE_ITEMS), ZYVO_NAMED(ERROR_BADDB), ZYVO_NAMED(ERROR_BADKEY),
    ZYVO_NAMED(ERROR_CANTOPEN), ZYVO_NAMED(ERROR_CANTREAD), ZYVO_NAMED(ERROR_CANTWRITE),
    ZYVO_NAMED(ERROR_REGISTRY_CORRUPT), ZYVO_NAMED(ERROR_REGISTRY_IO_FAILED), ZYVO_NAMED(ERROR_KEY_DELETED),
};
#undef ZYVO_NAMED

}  // namespace

std::string StatusName(HRESULT code) {
  // This table goes first, so 0x80070005 is reported as E_ACCESSDENIED, while a plain 5 reaches
  // the second table and gives ERROR_ACCESS_DENIED.
  for (const Named& n : kStatusNames)
    if (n.code == code) return n.name;
  // An upper half of 0x8007 marks a wrapped system error: 0x80070002 is looked up as 2,
  // ERROR_FILE_NOT_FOUND.
  const bool win32 = (static_cast<std::uint32_t>(code) & 0xFFFF0000u) == 0x80070000u;
  const LONG error = win32 ? static_cast<LONG>(code & 0xFFFF) : code;
  for (const Named& n : kErrorNames)
    if (n.code == error) return n.name;
  return "";
}

std::string DescribeStatus(HRESULT code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  const std::string name = StatusName(code);
  return name.empty() ? hex : std::string(hex) + " (" + name + ")";
}

}  // namespace zyvo
