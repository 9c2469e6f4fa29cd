// A resource library of a later format version than this runtime reads: its
// tables must be ignored, not read as if they were of this version.
#include "resources/resource_tables.h"

namespace {

const zyvo::resources::StringResource kStrings[] = {{116, u"Not to be shown", 15}};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zyvo::resources::ResourceDirectory ZyvoResourceDirectory = {
    zyvo::resources::kResourceDirectoryMagic,
    zyvo::resources::kResourceFormatVersion + 1,
    kStrings, 1, nullptr, 0, nullptr, 0, nullptr, 0,
};
