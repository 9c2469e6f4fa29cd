// The help viewers: on this desktop a help file is a document that the shell
// opens with the user's viewer for its kind, so both calls open the file part
// of the reference (without a "::topic" or ">window" suffix) through
// ShellOpen. Topics, windows and context numbers are not passed on: the
// desktop's viewers take none.
#pragma once

#include <cstdint>

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::shell {

// Commands that ask a viewer to go away; they open nothing and succeed.
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// TRUE when the viewer was started (or, for HELP_QUIT, nothing had to be
// done); FALSE for an empty reference or when the opener could not start.
ZYVO_INTERNAL BOOL WinHelp(HWND window, LPCWSTR helpFile, UINT command, std::uintptr_t data);

// The handle that stands for the desktop's viewer when it was started, else
// null. The handle only tells success from failure; it is not a window of
// this process.
ZYVO_INTERNAL HWND HtmlHelp(HWND caller, LPCWSTR helpFile, UINT command, std::uintptr_t data);

}  // namespace zyvo::shell
