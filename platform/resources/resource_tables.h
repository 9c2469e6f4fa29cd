// The compiled form of a resource script: constant tables that the resource
// compiler (tools/rc) generates from a .rc source and that a library carries,
// exported under kResourceDirectorySymbol. The component library carries its
// built-in (English) resources this way; a localized resource library is a
// shared library that carries nothing but such tables.
//
// Every table is sorted by identifier (binary resources by type, then
// identifier) with no identifier twice, so that lookups can bisect; a directory
// that breaks this, or whose magic or format version differ, is malformed and
// ignored by the lookups (resources/resources.h).
//
// Texts are UTF-16 (char16_t) and null-terminated; a text's length is given
// as well, since a string resource may hold a null character. Dialog
// coordinates are dialog units. Styles are the platform's window, dialog and
// control style bits (WS_*, DS_*, ES_*, BS_*, SS_*, ...), already combined
// the way the resource compiler does: see tools/rc/rc.py.
#pragma once

#include <cstdint>

namespace zyvo::resources {

inline constexpr const char* kResourceDirectorySymbol = "ZyvoResourceDirectory";
inline constexpr std::uint32_t kResourceDirectoryMagic = 0x5A595253;  // "ZYRS"
inline constexpr std::uint32_t kResourceFormatVersion = 1;

struct StringResource {
  std::uint32_t id;
  const char16_t* text;
  std::uint32_t length;  // in UTF-16 units, without the terminating null
};

struct DialogControl {
  std::int32_t id;            // -1 for a control that is never addressed (IDC_STATIC)
  const char16_t* className;  // "Static", "Button", "Edit", or a control class such as "msctls_progress32"
  const char16_t* text;       // initial text; for an icon control the icon resource's name or number
  std::uint32_t style;        // includes WS_CHILD and WS_VISIBLE unless the script removed them
  std::uint32_t exStyle;
  std::int16_t x, y, width, height;
};

struct DialogTemplate {
  std::uint32_t id;
  std::uint32_t style;
  std::uint32_t exStyle;
  std::int16_t x, y, width, height;
  const char16_t* caption;   // empty when the script gives none
  const char16_t* fontName;  // null when the script gives no FONT
  std::uint16_t fontPointSize;
  std::uint16_t fontWeight;  // 0: the font's normal weight
  std::uint8_t fontItalic;   // 0 or 1
  std::uint8_t fontCharset;
  const DialogControl* controls;  // in the script's order, which is the tab order
  std::uint32_t controlCount;
};

// MF_* flags of a menu item.
inline constexpr std::uint32_t kMenuGrayed = 0x0001;
inline constexpr std::uint32_t kMenuInactive = 0x0002;
inline constexpr std::uint32_t kMenuChecked = 0x0008;
inline constexpr std::uint32_t kMenuPopup = 0x0010;
inline constexpr std::uint32_t kMenuBarBreak = 0x0020;
inline constexpr std::uint32_t kMenuBreak = 0x0040;
inline constexpr std::uint32_t kMenuSeparator = 0x0800;
inline constexpr std::uint32_t kMenuHelp = 0x4000;

struct MenuItem {
  const char16_t* text;  // empty for a separator
  std::uint32_t id;      // command identifier; 0 for pop-ups and separators
  std::uint32_t flags;   // kMenu* bits; kMenuPopup when items follow
  const MenuItem* items;  // the pop-up's items, else null
  std::uint32_t itemCount;
};

struct MenuTemplate {
  std::uint32_t id;
  const MenuItem* items;  // the menu bar's items: usually pop-ups
  std::uint32_t itemCount;
};

struct BinaryResource {
  const char* type;  // upper case, for example "ANIMATION"
  std::uint32_t id;
  const unsigned char* data;  // the bytes of the file the script names
  std::uint32_t size;
};

struct ResourceDirectory {
  std::uint32_t magic;          // kResourceDirectoryMagic
  std::uint32_t formatVersion;  // kResourceFormatVersion
  const StringResource* strings;
  std::uint32_t stringCount;
  const DialogTemplate* dialogs;
  std::uint32_t dialogCount;
  const MenuTemplate* menus;
  std::uint32_t menuCount;
  const BinaryResource* binaries;
  std::uint32_t binaryCount;
};

}  // namespace zyvo::resources
