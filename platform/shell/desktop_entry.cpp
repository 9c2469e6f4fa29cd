/*
 * Encodes one command argument for an Exec line, quoting it only when needed.
 */
#include "shell/desktop_entry.h"

#include <cctype>

namespace zyvo::shell {

std::string ExecArgument(const std::string& argument) {
  // An empty argument must be quoted, or it would vanish from the line.
  bool plain = !argument.empty();
  for (char c : argument)
    if (!(isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+'))
      plain = false;
  if (plain) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c == '%' ? std::string("%%") : std::string(1, c);
  }
  quoted += '"';
  std::string escaped;
  // This pass must follow the quoting, whose backslashes need doubling too: a$b becomes "a\$b",
  // then "a\\$b".
  for (char c : quoted) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return escaped;
}

}  // namespace zyvo::shell
