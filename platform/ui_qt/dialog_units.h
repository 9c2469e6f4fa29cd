// The font of a dialog template and the dialog units measured with it.
//
// A template gives sizes in dialog units of its font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth
// of its character height, so that a dialog keeps its proportions in any
// font. The average width is that of the 52 Latin letters, as the platform
// measures it.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include "resources/resource_tables.h"

namespace zyvo::ui::qt {

// The template's FONT at its point size, weight and slant. The platform's
// dialog font names ("MS Shell Dlg", "MS Sans Serif", "Tahoma", ...) stand
// for its sans-serif dialog font and become this system's sans-serif font
// (DejaVu Sans); another name is used as it is, with sans-serif as the
// fallback. Without a FONT, the application's font.
QFont TemplateFont(const resources::DialogTemplate& source);

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);

  // The font's average character width and height in pixels.
  int baseWidth() const { return baseWidth_; }
  int baseHeight() const { return baseHeight_; }

  // Pixels, rounded to the nearest as the platform does.
  int ToX(int units) const;
  int ToY(int units) const;
  // Dialog units of pixels, rounded to the nearest.
  int FromX(int pixels) const;
  int FromY(int pixels) const;
  QSize ToSize(int width, int height) const { return QSize(ToX(width), ToY(height)); }
  QRect ToRect(int x, int y, int width, int height) const {
    return QRect(ToX(x), ToY(y), ToX(width), ToY(height));
  }

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace zyvo::ui::qt
