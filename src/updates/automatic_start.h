// The automatic start entry: the command that starts the host application
// for its automatic update check at each sign-in of the user,
//
//   "<program>" /AutomaticStart
//
// kept as the string value "MivoraUpdater" of the user's Run key and, so
// that the desktop session really starts it, as the autostart desktop entry
// MivoraUpdater.desktop naming the same program and argument. The program's
// path is written whole, however long.
#pragma once

#include <string>
#include <string_view>

namespace mivora::updates {

inline constexpr char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t kAutomaticStartValue[] = u"MivoraUpdater";
inline constexpr char kAutomaticStartEntry[] = "MivoraUpdater";
inline constexpr char kAutomaticStartArgument[] = "/AutomaticStart";

// The Run value's command for program.
std::u16string AutomaticStartCommand(std::u16string_view program);

// The file of the program of this process, whole; empty when it cannot be found.
std::u16string ThisProgram();

// Writes both places for program; true when both were written. A program
// whose path holds a line break gets no desktop entry.
bool RegisterAutomaticStart(std::u16string_view program);
// Removes both; true when neither is left.
bool UnregisterAutomaticStart();

}  // namespace mivora::updates
