// The bytes of a binary resource (an icon, a bitmap, a clip) as a QByteArray
// that Qt's image readers can read in place: no copy is made, and the
// resource lives as long as its module, which outlives the reading.
#pragma once

#include <QByteArray>

#include "resources/resource_tables.h"

namespace zyvo::ui::qt {

inline QByteArray ResourceBytes(const resources::BinaryResource& resource) {
  return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data), static_cast<qsizetype>(resource.size));
}

}  // namespace zyvo::ui::qt
