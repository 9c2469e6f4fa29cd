/*
 * Lists what the target application should open from an unpacked folder, choosing by package type
 * between files with a given ending and the folder itself. The count AddFilesEndingIn returns
 * decides whether the layer types fall back from .lut to .lyr files.
 */
#include "packages/package_resources.h"

#include "files/folder_handle.h"
#include "packages/no_case.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

// The files of the folder whose names end in ending; how many were added.
std::size_t AddFilesEndingIn(const std::u16string& folder, std::u16string_view ending,
                             std::vector<std::u16string>& resources) {
  std::vector<zyvo::files::FolderEntry> entries;
  zyvo::files::FolderHandle::Open(zyvo::Utf16ToUtf8(folder)).List(entries);
  std::size_t added = 0;
  for (const zyvo::files::FolderEntry& entry : entries) {
    const std::u16string name = zyvo::Utf8ToUtf16(entry.name);
    // The length test comes first because the unsigned subtraction would wrap for a shorter name.
    // "roads.LYR" has 9 characters, so the last 4 are compared from position 5.
    if (entry.kind != zyvo::files::EntryKind::File || name.size() < ending.size() ||
        !EqualsNoCase(std::u16string_view(name).substr(name.size() - ending.size()), ending))
      continue;
    // Joined without a separator, hence the folder must end in "/".
    resources.push_back(folder + name);
    ++added;
  }
  return added;
}

}  // namespace

void CollectResources(const std::u16string& type, const std::u16string& folder, zyvoPackageTargetOption& option,
                      std::vector<std::u16string>& resources) {
  if (EqualsNoCase(type, u"Map Package")) {
    AddFilesEndingIn(folder, u".mxd", resources);
  } else if (EqualsNoCase(type, u"Toolbox Package")) {
    AddFilesEndingIn(folder, u".tbx", resources);
  } else if (EqualsNoCase(type, u"Mivora Package")) {
    resources.push_back(folder);
  } else if (type.empty() || EqualsNoCase(type, u"Layer Package") || EqualsNoCase(type, u"Schema Package")) {
    if (AddFilesEndingIn(folder, u".lut", resources) > 0) {
      // Overwrites whatever target the caller passed in; without .lut files the option stays as it
      // was.
      option = zyvoPackageTargetOptionCorvel;
    } else {
      AddFilesEndingIn(folder, u".lyr", resources);
    }
  }
}

}  // namespace mivora::packages
