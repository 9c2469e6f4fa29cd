// The component library's current resource module: where every dialog
// template, string, menu and animation of the library comes from. It is the
// library's own built-in (English) resources with, in front of them, the
// localized resource library of the UI language: a resource the localized
// library carries replaces the built-in one, the rest stay built-in. A localized library without well-formed resource tables is
// ignored. CurrentResourceModule().current() is the module handle to give
// code that takes one (the dialog framework): lookups by it follow the same
// rule.
//
// The first call loads the localized resource library (the library's start-up
// step makes that call). Identifiers are those of resource_ids.h. Results
// point into the modules' tables and stay valid while the library is loaded;
// any thread may call.
#pragma once

#include <string>
#include <string_view>

#include "resources/resources.h"

namespace mivora {

const zyvo::resources::ResourceModule& CurrentResourceModule();

// The string, or empty when no resource module has it.
std::u16string LoadResString(UINT id);
// Null when no resource module has it.
const zyvo::resources::DialogTemplate* FindResDialog(UINT id);
const zyvo::resources::MenuTemplate* FindResMenu(UINT id);
const zyvo::resources::BinaryResource* FindResBinary(std::string_view type, UINT id);

}  // namespace mivora
