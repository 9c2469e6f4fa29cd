/*
 * Builds the constant table that connects class identifiers with registry names and creation
 * functions. Registration walks it through ClassTable, while DllGetClassObject looks up a row with
 * FindClass and passes it to GetClassFactory, which derives its cache index from the row's
 * address. Both functions therefore give access to the table's own rows, not to copies.
 */
#include "library/class_table.h"

#include "MivoraFileHelper.h"
#include "conntest/connection_test.h"
#include "frame/group_info.h"
#include "frame/object_dictionary.h"
#include "frame/string_list.h"
#include "frame/update_packet.h"
#include "packages/package_helper.h"
#include "packages/web_map_helper.h"
#include "publish/nubis_uploader.h"
#include "shellint/cache_manager.h"
#include "shellint/kml_file_association.h"
#include "signin/nubo_sign_on.h"
#include "transfer/download_dialog.h"
#include "transfer/downloader.h"
#include "transfer/upload_dialog.h"
#include "updates/updater.h"

namespace mivora::library {
namespace {

// One name supplies four fields: StringList gives CLSID_StringList, "StringList",
// "MivoraFileHelper.StringList.1" and "StringList Class". The u"" before #name turns the joined
// literal into UTF-16.
#define MIVORA_CLASS(name, implementation, programmable)                                                    \
  ClassEntry {                                                                                              \
    CLSID_##name, u"" #name, u"MivoraFileHelper." #name ".1", u"" #name " Class", programmable,            \
        implementation::CreateInstance                                                                      \
  }

const ClassEntry kClassTable[] = {
    MIVORA_CLASS(NubisGroupInfo, frame::CNubisGroupInfo, false),
    MIVORA_CLASS(NubisUploader, publish::CNubisUploader, false),
    MIVORA_CLASS(NuboSignOn, signin::CNuboSignOn, false),
    MIVORA_CLASS(MivoraCacheMgr, shellint::CMivoraCacheMgr, true),
    MIVORA_CLASS(MivoraUpdatePacket, frame::CMivoraUpdatePacket, false),
    MIVORA_CLASS(MivoraUpdater, updates::CMivoraUpdater, false),
    MIVORA_CLASS(ConnectionTest, conntest::CConnectionTest, false),
    MIVORA_CLASS(DownloadDialog, transfer::CDownloadDialog, false),
    MIVORA_CLASS(Downloader, transfer::CDownloader, false),
    MIVORA_CLASS(KMLFileAssociation, shellint::CKMLFileAssociation, false),
    MIVORA_CLASS(ObjectDictionary, frame::CObjectDictionary, false),
    MIVORA_CLASS(PackageHelper, packages::CPackageHelper, false),
    MIVORA_CLASS(StringList, frame::CStringList, false),
    MIVORA_CLASS(UploadDialog, transfer::CUploadDialog, false),
    MIVORA_CLASS(WebMapHelper, packages::CWebMapHelper, false),
};
#undef MIVORA_CLASS

}  // namespace

// The count stands in the header because the factory cache sizes its array by it; adding or
// removing a row without changing it stops the build here.
static_assert(std::size(kClassTable) == kClassCount);

std::span<const ClassEntry, kClassCount> ClassTable() { return kClassTable; }

// The first match wins, so each identifier may appear in one row only. The pointer stays valid as
// long as the library is loaded.
const ClassEntry* FindClass(REFCLSID clsid) {
  for (const ClassEntry& entry : kClassTable)
    if (IsEqualCLSID(entry.clsid, clsid)) return &entry;
  return nullptr;
}

}  // namespace mivora::library
