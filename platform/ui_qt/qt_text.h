// Texts between the dialog framework (UTF-16, the platform's conventions)
// and Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zyvo::ui::qt {

QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);

// A text as a window shows it: the platform's line breaks ("\r\n", or a lone
// "\r") become Qt's "\n".
QString DisplayText(std::u16string_view text);

// A static's text: "&x" marks a mnemonic, which a static does not draw, and
// "&&" stands for one "&". Buttons keep their "&", which Qt reads the same way.
QString WithoutMnemonics(const QString& text);

}  // namespace zyvo::ui::qt
