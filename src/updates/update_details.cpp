/*
 * Reads a packet's properties into plain fields and turns them into the dialog's list line and
 * rich-text details, with a fallback for each property that cannot be read.
 */
#include "updates/update_details.h"

#include "frame/message_text.h"
#include "locale/resource_module.h"
#include "progress/text_format.h"
#include "resource_ids.h"
#include "zyvo/com_ptr.h"

namespace mivora::updates {
namespace {

// The first, empty colour entry is number 0, the automatic colour, so red is 1, green 2, blue 3
// and dark yellow 4. The outer brace stays open here; the text that follows has to close it.
constexpr char16_t kDetailsHeader[] =
    u"{\\rtf1 {\\colortbl; \\red255\\green0\\blue0;\\red0\\green180\\blue0;\\red0\\green0\\blue255;"
    u"\\red200\\green200\\blue0;}";

std::u16string Text(IMivoraUpdatePacket* packet, HRESULT (IMivoraUpdatePacket::*get)(BSTR*)) {
  zyvo::Bstr text;
  if (FAILED((packet->*get)(text.Out()))) return {};
  return std::u16string(text.View());
}

}  // namespace

PacketFields ReadPacketFields(IMivoraUpdatePacket* packet) {
  PacketFields fields;
  fields.targetProduct = Text(packet, &IMivoraUpdatePacket::get_TargetProduct);
  fields.title = Text(packet, &IMivoraUpdatePacket::get_Title);
  fields.description = Text(packet, &IMivoraUpdatePacket::get_Description);
  fields.downloadLocation = Text(packet, &IMivoraUpdatePacket::get_DownloadLocation);
  fields.infoLink = Text(packet, &IMivoraUpdatePacket::get_InfoLink);
  // Set again on failure, so that nothing a failing getter may have written is used.
  if (FAILED(packet->get_Type(&fields.type))) fields.type = zyvoUpdateTypeQFE;
  if (FAILED(packet->get_DownloadSize(&fields.downloadSize))) fields.downloadSize = 0;
  return fields;
}

std::u16string UpdateTypeLabel(zyvoUpdateType type) {
  switch (type) {
    case zyvoUpdateTypeProduct: return LoadResString(IDS_FULL_PRODUCT_RELEASE);
    case zyvoUpdateTypeServicePack: return LoadResString(IDS_SERVICE_PACK);
    default: return LoadResString(IDS_PATCH);
  }
}

std::u16string UpdateListText(const PacketFields& fields) {
  return FormatMessageText(LoadResString(IDS_UPDATE_LIST_ITEM), {fields.targetProduct, fields.title});
}

std::u16string UpdateDetailsDocument(const PacketFields& fields) {
  // The header is added outside the message formatting, so its characters are never read as
  // placeholders. The order of the values below has to match the placeholders of the string
  // resource.
  return kDetailsHeader +
         FormatMessageText(LoadResString(IDS_UPDATE_DETAILS),
                           {fields.targetProduct, fields.title, UpdateTypeLabel(fields.type),
                            progress::FormatGroupedNumber(fields.downloadSize), fields.description, fields.infoLink});
}

}  // namespace mivora::updates
