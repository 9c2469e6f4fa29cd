#include "publish/item_types.h"

#include <array>

namespace mivora::publish {
namespace {

struct ItemTypeRow {
  zyvoNubisUploadType kind;
  ItemType item;
};

// Sent exactly as written, spaces included: the keywords of map packages and
// toolbox packages separate their entries with a comma and a space, all
// others with a comma alone. Maps have no keywords, and the field is still
// sent.
constexpr std::array<ItemTypeRow, 8> kItemTypes = {{
    {zyvoNubisUploadTypeLayer, {u"Layer", u"Data,Layer,Plotra,Sphyra,Mivora Voyel,lyr"}},
    {zyvoNubisUploadTypeLayerPackage, {u"Layer Package", u"Data,Layer Package,Plotra,Sphyra,Mivora Voyel,lpk"}},
    {zyvoNubisUploadTypeMap, {u"Map", u""}},
    {zyvoNubisUploadTypeMapPackage, {u"Map Package", u"Map, 2D, Map Package, Plotra"}},
    {zyvoNubisUploadTypeQxMap, {u"Voyel Map", u"Map,Voyel Map,Voyel Document,2D,3D,Mivora Voyel,nmf"}},
    {zyvoNubisUploadTypeQxContent, {u"Voyel Layer", u"Data,Layer,Mivora Voyel"}},
    {zyvoNubisUploadTypeQxAddin, {u"Voyel Add In", u"Mivora Voyel"}},
    {zyvoNubisUploadTypeToolboxPackage, {u"Toolbox Package", u"Toolbox, Geoprocessing"}},
}};

}  // namespace

ItemType ItemTypeOf(zyvoNubisUploadType kind) {
  for (const ItemTypeRow& row : kItemTypes)
    if (row.kind == kind) return row.item;
  return {};
}

}  // namespace mivora::publish
