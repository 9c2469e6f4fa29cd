/*
 * Builds a template's font and converts between its dialog units and pixels. The font is measured
 * once, in the constructor, and the conversions use the two base sizes kept from it, so a
 * DialogUnits must be made from the font the dialog really shows.
 */
#include "ui_qt/dialog_units.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <array>

#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {
namespace {

// The platform's names of its own dialog fonts.
constexpr std::array<std::u16string_view, 6> kDialogFontNames = {
    u"MS Shell Dlg", u"MS Shell Dlg 2", u"MS Sans Serif", u"Microsoft Sans Serif", u"Tahoma", u"Segoe UI"};

constexpr const char* kSansSerif = "DejaVu Sans";

bool IsDialogFontName(std::u16string_view name) {
  for (std::u16string_view known : kDialogFontNames)
    if (ToQString(name).compare(ToQString(known), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QFont TemplateFont(const resources::DialogTemplate& source) {
  if (!source.fontName) return QApplication::font();
  const std::u16string_view name(source.fontName);
  QFont font(IsDialogFontName(name) ? QString::fromLatin1(kSansSerif) : ToQString(name));
  font.setStyleHint(QFont::SansSerif);
  if (source.fontPointSize > 0) font.setPointSize(source.fontPointSize);
  // QFont takes weights up to 1000, so larger ones are capped; a weight or size of 0 leaves the
  // font's own.
  if (source.fontWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::min<int>(source.fontWeight, 1000)));
  font.setItalic(source.fontItalic != 0);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Halves the width of a letter pair, rounding up: 390 pixels give 15, then 8. At least 1, as
  // FromX and FromY divide by the base sizes.
  baseWidth_ = std::max(1, (letters / 26 + 1) / 2);
  baseHeight_ = std::max(1, metrics.height());
}

// Adding half the divisor rounds to the nearest: 50 units at a base width of 7 are 352 / 4 = 88
// pixels, and FromX(88) gives 355 / 7 = 50 again.
int DialogUnits::ToX(int units) const { return (units * baseWidth_ + 2) / 4; }

int DialogUnits::ToY(int units) const { return (units * baseHeight_ + 4) / 8; }

int DialogUnits::FromX(int pixels) const { return (pixels * 4 + baseWidth_ / 2) / baseWidth_; }

int DialogUnits::FromY(int pixels) const { return (pixels * 8 + baseHeight_ / 2) / baseHeight_; }

}  // namespace zyvo::ui::qt
