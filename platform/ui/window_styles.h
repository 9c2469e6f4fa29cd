// The window, dialog and control style bits that dialog templates carry
// (resources/resource_tables.h) and that the dialog framework reads: which
// controls a window has, how they look and how they behave.
#pragma once

#include <cstdint>

namespace zyvo::ui {

// Window styles.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_CHILD = 0x40000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000u;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_BORDER = 0x00800000u;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000u;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000u;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000u;  // a sizing border: the user may resize the window
inline constexpr std::uint32_t WS_GROUP = 0x00020000u;       // starts a group of controls (radio buttons)
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200u;

// Dialog styles.
inline constexpr std::uint32_t DS_MODALFRAME = 0x0080u;
inline constexpr std::uint32_t DS_SETFOREGROUND = 0x0200u;
inline constexpr std::uint32_t DS_CENTER = 0x0800u;

// Buttons: the low four bits are the kind of button.
inline constexpr std::uint32_t BS_TYPEMASK = 0x000Fu;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0000u;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x0001u;
inline constexpr std::uint32_t BS_CHECKBOX = 0x0002u;
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x0003u;
inline constexpr std::uint32_t BS_RADIOBUTTON = 0x0004u;
inline constexpr std::uint32_t BS_3STATE = 0x0005u;
inline constexpr std::uint32_t BS_AUTO3STATE = 0x0006u;
inline constexpr std::uint32_t BS_GROUPBOX = 0x0007u;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x0009u;

// Edits (rich edits share them).
inline constexpr std::uint32_t ES_CENTER = 0x0001u;
inline constexpr std::uint32_t ES_RIGHT = 0x0002u;
inline constexpr std::uint32_t ES_MULTILINE = 0x0004u;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020u;
inline constexpr std::uint32_t ES_READONLY = 0x0800u;

// Statics: the low five bits are the kind of static.
inline constexpr std::uint32_t SS_TYPEMASK = 0x001Fu;
inline constexpr std::uint32_t SS_LEFT = 0x0000u;
inline constexpr std::uint32_t SS_CENTER = 0x0001u;
inline constexpr std::uint32_t SS_RIGHT = 0x0002u;
inline constexpr std::uint32_t SS_ICON = 0x0003u;
inline constexpr std::uint32_t SS_SIMPLE = 0x000Bu;
inline constexpr std::uint32_t SS_LEFTNOWORDWRAP = 0x000Cu;
inline constexpr std::uint32_t SS_BITMAP = 0x000Eu;
inline constexpr std::uint32_t SS_NOPREFIX = 0x0080u;
inline constexpr std::uint32_t SS_NOTIFY = 0x0100u;
inline constexpr std::uint32_t SS_CENTERIMAGE = 0x0200u;

// List views: the low two bits are the view.
inline constexpr std::uint32_t LVS_TYPEMASK = 0x0003u;
inline constexpr std::uint32_t LVS_REPORT = 0x0001u;
inline constexpr std::uint32_t LVS_LIST = 0x0003u;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004u;
inline constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000u;
// Their extended styles, which the dialog sets at run time (not in the template).
inline constexpr std::uint32_t LVS_EX_CHECKBOXES = 0x0004u;
inline constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x0020u;

// Animation controls.
inline constexpr std::uint32_t ACS_CENTER = 0x0001u;
inline constexpr std::uint32_t ACS_TRANSPARENT = 0x0002u;
inline constexpr std::uint32_t ACS_AUTOPLAY = 0x0004u;

}  // namespace zyvo::ui
