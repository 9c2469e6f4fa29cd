#include "updates/packet_file.h"

#include <cmath>
#include <optional>

#include "net/web_address.h"
#include "packages/no_case.h"
#include "updates/update_document.h"
#include "updates/update_location.h"
#include "zyvo/component.h"

namespace mivora::updates {
namespace {

enum class Field { Product, Type, Id, Title, InfoLink, Description, DownloadSize, DownloadLocation };

struct Element {
  const char16_t* name;
  Field field;
};

constexpr Element kElements[] = {
    {u"Product", Field::Product},   {u"Type", Field::Type},
    {u"ID", Field::Id},             {u"Title", Field::Title},
    {u"InfoLink", Field::InfoLink}, {u"Description", Field::Description},
    {u"DownloadSize", Field::DownloadSize}, {u"DownloadLocation", Field::DownloadLocation},
};
constexpr int kElementCount = sizeof(kElements) / sizeof(kElements[0]);

// The text as a 32-bit number by the variant conversion (the user's number
// format); nothing unless it is a whole number within range.
std::optional<LONG> WholeNumberOf(const std::u16string& text) {
  zyvo::Variant source(text);
  zyvo::Variant real;
  if (FAILED(VariantChangeType(real.Get(), source.Get(), 0, VT_R8))) return std::nullopt;
  const double value = real.Get()->dblVal;
  if (!(value >= -2147483648.0 && value <= 2147483647.0) || std::trunc(value) != value) return std::nullopt;
  return static_cast<LONG>(value);
}

// The installer's address: below the packet file's folder unless the
// location's folder is a web address.
std::optional<std::u16string> ResolveDownloadLocation(const std::u16string& location, const LocationParts& packet) {
  const std::optional<LocationParts> parts = SplitLocation(location);
  if (!parts) return std::nullopt;
  return net::IsWebAddress(parts->folder) ? location : packet.Base() + location;
}

// Stores one element's text; false when the text cannot be stored.
bool Store(IMivoraUpdatePacket* packet, Field field, const std::u16string& text, const LocationParts& base) {
  if (field == Field::Type || field == Field::DownloadSize) {
    const std::optional<LONG> number = WholeNumberOf(text);
    if (!number) return false;
    return SUCCEEDED(field == Field::Type ? packet->put_Type(static_cast<zyvoUpdateType>(*number))
                                          : packet->put_DownloadSize(*number));
  }
  std::u16string value = text;
  if (field == Field::DownloadLocation) {
    std::optional<std::u16string> resolved = ResolveDownloadLocation(text, base);
    if (!resolved) return false;
    value = std::move(*resolved);
  }
  const zyvo::Bstr stored(value);
  switch (field) {
    case Field::Product: return SUCCEEDED(packet->put_TargetProduct(stored.Get()));
    case Field::Id: return SUCCEEDED(packet->put_UpdateID(stored.Get()));
    case Field::Title: return SUCCEEDED(packet->put_Title(stored.Get()));
    case Field::InfoLink: return SUCCEEDED(packet->put_InfoLink(stored.Get()));
    case Field::Description: return SUCCEEDED(packet->put_Description(stored.Get()));
    default: return SUCCEEDED(packet->put_DownloadLocation(stored.Get()));
  }
}

}  // namespace

bool ReadUpdatePacket(const std::u16string& packetLocation, zyvo::ComPtr<IMivoraUpdatePacket>& packet) {
  // 1. No packet until a complete one is made.
  packet.Reset();
  zyvo::ComPtr<IMivoraUpdatePacket> made;
  if (FAILED(zyvo::CreateInstance(CLSID_MivoraUpdatePacket, &made))) return false;
  const std::optional<LocationParts> base = SplitLocation(packetLocation);
  if (!base) return false;

  // 2. The document and its root.
  zyvo::xml::Document document;
  if (!LoadUpdateDocument(packetLocation, kPacketSource, document)) return false;

  // 3. Each child that names one of the eight elements sets its property.
  bool seen[kElementCount] = {};
  for (zyvo::xml::Node child = document.DocumentElement().FirstChild(); child; child = child.NextSibling()) {
    const std::u16string name = child.Name();
    if (name.empty()) continue;
    for (int i = 0; i < kElementCount; ++i) {
      if (!packages::EqualsNoCase(name, kElements[i].name)) continue;
      const zyvo::xml::Node text = child.FirstChild();
      if (!text) return false;
      const std::u16string value = text.Value();
      if (kElements[i].field == Field::DownloadLocation && value.empty()) break;
      if (!Store(made.Get(), kElements[i].field, value, *base)) return false;
      seen[i] = true;
      break;
    }
  }

  // 4. Only a complete packet goes to the caller.
  for (bool element : seen)
    if (!element) return true;
  packet = std::move(made);
  return true;
}

}  // namespace mivora::updates
