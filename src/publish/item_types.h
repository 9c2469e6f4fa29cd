// The portal item type and type keywords of each upload kind, sent as the
// form fields "type" and "typeKeywords". They follow from the kind alone: the
// uploaded file's name and extension play no part.
#pragma once

#include <string_view>

#include "MivoraFileHelper.h"

namespace mivora::publish {

struct ItemType {
  std::u16string_view type;
  std::u16string_view keywords;
};

// The row of the kind; a kind outside the table gives both texts empty, and
// the portal decides what to do with such an item.
ItemType ItemTypeOf(zyvoNubisUploadType kind);

}  // namespace mivora::publish
