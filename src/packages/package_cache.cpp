#include "packages/package_cache.h"

#include <algorithm>
#include <vector>

#include "files/folder_handle.h"
#include "files/path_tests.h"
#include "folders/known_folders.h"
#include "runtime/utf.h"
#include "xml/xml_document.h"
#include "zyvo/com_ptr.h"

namespace mivora::packages {
namespace {

constexpr char16_t kRecordEnding[] = u".cacheinfo";

std::u16string RecordName(const std::u16string& name, const std::u16string& id) {
  return SanitizeName(name) + u"_" + SanitizeName(id) + kRecordEnding;
}

// The record file to read for the id: its own name first, else the first
// (by file name) of the records ending in "_" + id.
std::u16string FindRecord(const std::u16string& name, const std::u16string& id) {
  const std::u16string own = RecordName(name, id);
  if (zyvo::files::IsFile(zyvo::Utf16ToUtf8(CacheFolder() + own))) return own;
  std::vector<zyvo::files::FolderEntry> entries;
  zyvo::files::FolderHandle::Open(zyvo::Utf16ToUtf8(CacheFolder())).List(entries);
  const std::string ending = zyvo::Utf16ToUtf8(u"_" + SanitizeName(id) + kRecordEnding);
  std::vector<std::string> matches;
  for (const zyvo::files::FolderEntry& entry : entries)
    if (entry.kind == zyvo::files::EntryKind::File && entry.name.ends_with(ending)) matches.push_back(entry.name);
  if (matches.empty()) return u"";
  return zyvo::Utf8ToUtf16(*std::min_element(matches.begin(), matches.end()));
}

// The text of the selected element's first child; false when there is none.
bool SelectedText(const zyvo::xml::Document& document, const char* xpath, std::u16string& text) {
  const zyvo::xml::Node child = document.Top().SelectSingleNode(xpath).FirstChild();
  if (!child) return false;
  text = child.Value();
  return true;
}

}  // namespace

std::u16string CacheFolder() {
  return zyvo::Utf8ToUtf16(zyvo::folders::UserData()) + u"/ZYVO/MivoraPackageCache/";
}

bool MakeCacheFolder() { return zyvo::folders::EnsureFolder(zyvo::Utf16ToUtf8(CacheFolder()), 0700); }

std::u16string SanitizeName(const std::u16string& text) {
  std::u16string sanitized = text;
  for (char16_t& c : sanitized) {
    const bool kept = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!kept) c = u'_';
  }
  return sanitized;
}

bool WriteCacheRecord(const std::u16string& name, const std::u16string& id, LONG created,
                      const std::u16string& folder) {
  // 1. The old record goes first.
  const std::string path = zyvo::Utf16ToUtf8(CacheFolder() + RecordName(name, id));
  if (zyvo::files::IsFile(path) && !zyvo::files::RemoveFile(path)) return false;

  // 2. The created time as text, by the variant conversion.
  zyvo::Variant number(created);
  zyvo::Variant text;
  if (FAILED(VariantChangeType(text.Get(), number.Get(), 0, VT_BSTR))) return false;

  // 3. The document: the root and its two elements, each with one text node.
  zyvo::xml::Document document;
  zyvo::xml::Node root = document.Top().AppendElement(u"ZYVO_PackageCacheInformation");
  if (!root.AppendElement(u"Created").AppendText(zyvo::BstrView(text.Get()->bstrVal))) return false;
  const std::u16string location = folder.ends_with(u'/') ? folder : folder + u'/';
  if (!root.AppendElement(u"UnpackedLocation").AppendText(location)) return false;

  // 4. Saved in place of the old record.
  return document.Save(path);
}

bool LookUpCacheRecord(const std::u16string& name, const std::u16string& id, LONG& created,
                       std::u16string& folder) {
  // 1. The record of the id.
  const std::u16string record = FindRecord(name, id);
  if (record.empty()) return false;

  // 2. Loaded whole; a record that is not XML counts as absent.
  zyvo::xml::Document document;
  if (!document.LoadFile(zyvo::Utf16ToUtf8(CacheFolder() + record))) return false;

  // 3. Its creation time, no older than the package info's.
  std::u16string createdText;
  if (!SelectedText(document, "//ZYVO_PackageCacheInformation/Created", createdText)) return false;
  zyvo::Variant text(createdText);
  zyvo::Variant stored;
  if (FAILED(VariantChangeType(stored.Get(), text.Get(), 0, VT_I4))) return false;
  if (stored.Get()->lVal < created) return false;

  // 4. Its folder, which must not be empty.
  std::u16string location;
  if (!SelectedText(document, "//ZYVO_PackageCacheInformation/UnpackedLocation", location) || location.empty())
    return false;
  created = stored.Get()->lVal;
  folder = location;
  return true;
}

}  // namespace mivora::packages
