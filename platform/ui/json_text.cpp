/*
 * Builds JSON text by appending to strings. Key writes the comma, the quoted key and the colon, so
 * an Add method calls it before appending its value, then returns the object for chaining.
 */
#include "ui/json_text.h"

#include <cstdio>

#include "runtime/utf.h"

namespace zyvo::ui {

std::string JsonQuoted(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast keeps bytes from 0x80 up, which are negative where char is signed, out of this
        // branch, so UTF-8 sequences pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string JsonArray(const std::vector<std::string>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
  return out + "]";
}

void JsonObject::Key(std::string_view key) {
  // body_ starts as the opening brace alone, so a longer one already has a member.
  if (body_.size() > 1) body_ += ',';
  body_ += JsonQuoted(key);
  body_ += ':';
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
  Key(key);
  body_ += JsonQuoted(text);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::u16string_view text) { return Add(key, Utf16ToUtf8(text)); }

JsonObject& JsonObject::Add(std::string_view key, long long number) {
  Key(key);
  body_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::AddBool(std::string_view key, bool value) {
  Key(key);
  body_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view value) {
  Key(key);
  // Neither quoted nor checked: the caller must pass complete JSON.
  body_ += value;
  return *this;
}

}  // namespace zyvo::ui
