/*
 * Recognises packages by extension or first bytes and turns a package info XML document into a
 * PackageInfoRecord. ReadPackageInfo fetches a web address into a temporary file, loads the
 * document and hands the root's children one by one to ReadElement, which fills the record and,
 * when given, the caller's StoredPackageInfo. Number texts go through the variant conversion, so a
 * bad number yields 0 instead of failing the read. Both outputs are written as the reading goes,
 * so a false result can leave them partly filled.
 */
#include "packages/package_info.h"

#include <optional>

#include "files/file_contents.h"
#include "files/temporary_file.h"
#include "net/download_to_file.h"
#include "net/web_address.h"
#include "net/web_context.h"
#include "packages/file_utilities.h"
#include "packages/no_case.h"
#include "runtime/utf.h"
#include "xml/xml_document.h"
#include "zyvo/com_ptr.h"

namespace mivora::packages {
namespace {


// From the last "." of the last path step ("/" or "\") to its end.
std::u16string_view ExtensionOf(std::u16string_view path) {
  // Cutting at the last step first keeps a dot in a folder name from counting: "/data/v1.2/roads"
  // gives an empty extension, "/data/v1.2/roads.lpk" gives ".lpk".
  const std::size_t step = path.find_last_of(u"/\\");
  const std::u16string_view last = step == std::u16string_view::npos ? path : path.substr(step + 1);
  const std::size_t dot = last.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : last.substr(dot);
}

// The text as a number of the given variant type, by the variant conversion;
// none when it is not one.
std::optional<VARIANT> NumberOf(const std::u16string& text, VARTYPE type) {
  zyvo::Variant source(text);
  zyvo::Variant number;
  if (FAILED(VariantChangeType(number.Get(), source.Get(), 0, type))) return std::nullopt;
  // Detach hands the value out of the wrapper, so the caller owns it; the number types asked for
  // here hold no memory that would need clearing.
  return number.Detach();
}

LONG IntegerOf(const std::u16string& text) {
  const std::optional<VARIANT> number = NumberOf(text, VT_I4);
  return number ? number->lVal : 0;
}

// Converted as 64 bits because present-day milliseconds overflow a 32-bit LONG: "1300000000000"
// becomes 1300000000 seconds, which fits. The division drops any part of a second.
LONG SecondsOfMilliseconds(const std::u16string& text) {
  const std::optional<VARIANT> number = NumberOf(text, VT_I8);
  return number ? static_cast<LONG>(number->llVal / 1000) : 0;
}

// Fills the record from one child of the root; false when a "name" or "id"
// element has no text.
bool ReadElement(const zyvo::xml::Node& element, PackageInfoRecord& record, StoredPackageInfo* store) {
  const std::u16string name = element.Name();
  const zyvo::xml::Node text = element.FirstChild();
  if (EqualsNoCase(name, u"name") || EqualsNoCase(name, u"id")) {
    // An empty "name" or "id" ends the whole read, whereas a missing element does not: the name
    // then stays "missing name" and the id empty.
    if (!text || text.Value().empty()) return false;
    (EqualsNoCase(name, u"name") ? record.name : record.id) = text.Value();
    if (store && EqualsNoCase(name, u"id")) store->id = record.id;
    return true;
  }
  // Any other empty element is skipped, so the field keeps its default or the value of an earlier
  // element of that name.
  if (!text) return true;
  const std::u16string value = text.Value();
  if (EqualsNoCase(name, u"size")) {
    record.size = IntegerOf(value);
  } else if (EqualsNoCase(name, u"created")) {
    record.created = SecondsOfMilliseconds(value);
    if (store) store->created = record.created;
  } else if (EqualsNoCase(name, u"type")) {
    record.type = value;
  } else if (EqualsNoCase(name, u"packagelocation")) {
    record.packageLocation = value;
  } else if (EqualsNoCase(name, u"pkinfolocation")) {
    record.location = value;
    if (store) store->location = value;
  } else if (EqualsNoCase(name, u"version")) {
    record.version = value;
    if (store) store->version = value;
  }
  return true;
}

}  // namespace

zyvoPackageType PackageTypeOf(std::u16string_view fileOrUrl) {
  const std::u16string_view extension = ExtensionOf(fileOrUrl);
  if (EqualsNoCase(extension, u".pkinfo")) return zyvoPackageTypeInfo;
  if (EqualsNoCase(extension, u".lpk")) return zyvoPackageTypeLayer;
  if (EqualsNoCase(extension, u".tpk")) return zyvoPackageTypeToolbox;
  if (EqualsNoCase(extension, u".mpk")) return zyvoPackageTypeMap;
  if (EqualsNoCase(extension, u".qpk")) return zyvoPackageTypePackage;
  return zyvoPackageTypeUnknown;
}

bool IsPackageExtension(zyvoPackageType type) {
  return type == zyvoPackageTypeLayer || type == zyvoPackageTypeToolbox || type == zyvoPackageTypeMap ||
         type == zyvoPackageTypePackage;
}

bool StartsLikeAPackage(const std::u16string& path) {
  // Two bytes are enough for the check; an empty or one-byte file can be read but fails the size
  // test.
  const std::optional<std::string> start = zyvo::files::ReadFileStart(zyvo::Utf16ToUtf8(path), 2);
  return !start || (start->size() == 2 && EqualsNoCase(zyvo::Utf8ToUtf16(*start), u"PK"));
}

bool ReadPackageInfo(const std::u16string& fileOrUrl, progress::CWinInetCallback* sink, PackageInfoRecord& record,
                     StoredPackageInfo* store) {
  // 1. A web address is fetched into a temporary file first, which goes
  //    again on every path.
  std::optional<zyvo::files::TemporaryFile> downloaded;
  // The temporary file is declared outside the branch so that it outlives the load below; declared
  // inside, it would be gone before LoadFile opened the path.
  std::u16string path = fileOrUrl;
  if (net::IsWebAddress(fileOrUrl)) {
    downloaded.emplace("pkinfo");
    if (downloaded->path().empty()) return false;
    std::u16string url = fileOrUrl;
    if (net::DownloadToFile(net::MakeWebContext(), sink, kPackageAgent, url, u"", 0, downloaded->path(), nullptr,
                            false) != net::TransferDone ||
        !FileExists(downloaded->path()))
      return false;
    path = downloaded->path();
  }

  // 2. The document, white-space text kept, and its root.
  zyvo::xml::Document document;
  if (!document.LoadFile(zyvo::Utf16ToUtf8(path))) return false;
  const zyvo::xml::Node root = document.DocumentElement();
  if (!root) return false;

  // 3. The root's children in document order.
  for (zyvo::xml::Node child = root.FirstChild(); child; child = child.NextSibling())
    if (!ReadElement(child, record, store)) return false;
  return true;
}

}  // namespace mivora::packages
