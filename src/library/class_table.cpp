#include "library/class_table.h"

#include "MivoraFileHelper.h"

namespace mivora::frame {
namespace {

#define MIVORA_CLASS(name, programmable) \
  ClassEntry { CLSID_##name, u"" #name, u"MivoraFileHelper." #name ".1", u"" #name " Class", programmable, Create##name }

const ClassEntry kClassTable[] = {
    MIVORA_CLASS(NubisGroupInfo, false),     MIVORA_CLASS(NubisUploader, false),
    MIVORA_CLASS(NuboSignOn, false),         MIVORA_CLASS(MivoraCacheMgr, true),
    MIVORA_CLASS(MivoraUpdatePacket, false), MIVORA_CLASS(MivoraUpdater, false),
    MIVORA_CLASS(ConnectionTest, false),     MIVORA_CLASS(DownloadDialog, false),
    MIVORA_CLASS(Downloader, false),         MIVORA_CLASS(KMLFileAssociation, false),
    MIVORA_CLASS(ObjectDictionary, false),   MIVORA_CLASS(PackageHelper, false),
    MIVORA_CLASS(StringList, false),         MIVORA_CLASS(UploadDialog, false),
    MIVORA_CLASS(WebMapHelper, false),
};
#undef MIVORA_CLASS

}  // namespace

static_assert(std::size(kClassTable) == kClassCount);

std::span<const ClassEntry, kClassCount> ClassTable() { return kClassTable; }

const ClassEntry* FindClass(REFCLSID clsid) {
  for (const ClassEntry& entry : kClassTable)
    if (IsEqualCLSID(entry.clsid, clsid)) return &entry;
  return nullptr;
}

}  // namespace mivora::frame
