// Writing one JSON object on one line, for the records of the scripted back end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zyvo::ui {

class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view text);
  JsonObject& Add(std::string_view key, std::u16string_view text);
  JsonObject& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  JsonObject& Add(std::string_view key, long long number);
  JsonObject& Add(std::string_view key, int number) { return Add(key, static_cast<long long>(number)); }
  JsonObject& Add(std::string_view key, unsigned number) { return Add(key, static_cast<long long>(number)); }
  JsonObject& AddBool(std::string_view key, bool value);
  // value is already JSON (an object or an array).
  JsonObject& AddRaw(std::string_view key, std::string_view value);

  std::string Text() const { return body_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string body_ = "{";
};

// An array of values that are already JSON.
std::string JsonArray(const std::vector<std::string>& values);
std::string JsonQuoted(std::string_view utf8);

}  // namespace zyvo::ui
