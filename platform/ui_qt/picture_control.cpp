// Icons and bitmaps: the resource that the control's text names.
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "resources/resources.h"
#include "runtime/utf.h"
#include "ui_qt/control_view.h"
#include "ui_qt/resource_bytes.h"

namespace zyvo::ui::qt {
namespace {

// The resource an icon or bitmap control names by number ("101" or "#101");
// names that are not numbers find nothing.
std::optional<UINT> ResourceNumber(std::u16string_view text) {
  std::string name = Utf16ToUtf8(text);
  if (!name.empty() && name.front() == '#') name.erase(0, 1);
  UINT number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
  return number;
}

// The image of an icon or bitmap resource; of an icon with several images,
// the one nearest the platform's icon size.
QImage LoadPicture(HMODULE module, ControlKind kind, std::u16string_view name) {
  constexpr int kIconSize = 32;
  const std::optional<UINT> number = ResourceNumber(name);
  if (!module || !number) return {};
  const resources::BinaryResource* resource =
      resources::FindBinaryResource(module, kind == ControlKind::Icon ? "ICON" : "BITMAP", *number);
  if (!resource) return {};
  QByteArray bytes = ResourceBytes(*resource);
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  QImage best;
  for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
    if (best.isNull() || std::abs(image.width() - kIconSize) < std::abs(best.width() - kIconSize)) best = image;
    if (!reader.jumpToNextImage()) break;
  }
  return best;
}

// The picture stands at the control's top left, at its own size.
class PictureView final : public ControlView {
 public:
  PictureView(const ControlState& state, const ControlSetting& setting)
      : PictureView(new QLabel(setting.dialog), LoadPicture(setting.resources, state.kind, state.text)) {}

 private:
  PictureView(QLabel* label, const QImage& picture) : ControlView(label) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
  }
};

}  // namespace

std::unique_ptr<ControlView> MakePictureView(const ControlState& state, const ControlSetting& setting) {
  return std::make_unique<PictureView>(state, setting);
}

}  // namespace zyvo::ui::qt
