// Resource lookup: the string tables, dialog templates, menus and binary
// resources that a library carries as compiled tables (resource_tables.h).
//
// A module is a loaded library's dlopen handle (HMODULE). A module without
// tables, or with malformed ones, has no resources of its own. Results point
// into the tables and stay valid while the module that carries them is
// loaded; nothing here allocates except LoadString's copy. Any thread may
// call.
//
// ResourceModule is the rule for a library with a localized resource library:
// a lookup finds the localized resource when the localized library carries
// it, else the built-in one, so a translation replaces what it carries and
// leaves the rest in the built-in language. While a ResourceModule lives, a
// lookup by the localized library's handle alone follows the same rule, so
// its current() handle can be handed to code that takes a module (dialogs,
// animations) and still finds every resource.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "resources/resource_tables.h"
#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::resources {

// The module's tables when they are well formed, else null.
ZYVO_INTERNAL const ResourceDirectory* FindResourceDirectory(HMODULE module);
// Checks magic, format version, counts, pointers and the order of every table.
ZYVO_INTERNAL bool IsWellFormed(const ResourceDirectory& directory);

// Lookups in one directory.
ZYVO_INTERNAL std::optional<std::u16string_view> FindString(const ResourceDirectory& directory, UINT id);
ZYVO_INTERNAL const DialogTemplate* FindDialogTemplate(const ResourceDirectory& directory, UINT id);
ZYVO_INTERNAL const MenuTemplate* FindMenu(const ResourceDirectory& directory, UINT id);
// type compares without regard to case ("animation" finds "ANIMATION").
ZYVO_INTERNAL const BinaryResource* FindBinaryResource(const ResourceDirectory& directory, std::string_view type,
                                                       UINT id);

// Lookups in one module (and the built-in module behind it, above).
ZYVO_INTERNAL std::optional<std::u16string_view> FindString(HMODULE module, UINT id);
// The string, or empty when the module has none with that identifier.
ZYVO_INTERNAL std::u16string LoadString(HMODULE module, UINT id);
ZYVO_INTERNAL const DialogTemplate* FindDialogTemplate(HMODULE module, UINT id);
ZYVO_INTERNAL const MenuTemplate* FindMenu(HMODULE module, UINT id);
ZYVO_INTERNAL const BinaryResource* FindBinaryResource(HMODULE module, std::string_view type, UINT id);

class ZYVO_INTERNAL ResourceModule {
 public:
  // Neither handle is owned. A localized library without well-formed tables
  // is ignored: localized() is null then and the built-in resources serve.
  ResourceModule(HMODULE builtin, HMODULE localized);
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  HMODULE builtin() const { return builtin_; }
  HMODULE localized() const { return localized_; }
  // The module most resources come from: the localized library when there is
  // one, else the built-in module.
  HMODULE current() const { return localized_ ? localized_ : builtin_; }

  std::optional<std::u16string_view> FindString(UINT id) const;
  std::u16string LoadString(UINT id) const;
  const DialogTemplate* FindDialogTemplate(UINT id) const;
  const MenuTemplate* FindMenu(UINT id) const;
  const BinaryResource* FindBinaryResource(std::string_view type, UINT id) const;

 private:
  HMODULE builtin_;
  HMODULE localized_;
  const ResourceDirectory* builtinTables_;
  const ResourceDirectory* localizedTables_;
};

}  // namespace zyvo::resources
