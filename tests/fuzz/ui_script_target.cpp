// Fuzz target of the dialog script parser: any bytes as the script file
// ZYVO_UI_SCRIPT names. Every action and problem names a line of the script,
// and no answer inside a dialog block waits for progress reports.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "ui/ui_script.h"

namespace zyvo::ui {
namespace {

using mivora::fuzz::Require;

void CheckScript(std::string_view text) {
  const ParsedScript parsed = ParseUiScript(text);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const auto inScript = [lines](int line) { return line >= 1 && line <= lines; };
  for (const ScriptProblem& problem : parsed.problems)
    Require(problem.line == 0 || inScript(problem.line), "a problem names a line of the script or none");
  for (const ScriptAction& answer : parsed.script.answers)
    Require(answer.kind == ScriptAction::Kind::Answer && inScript(answer.line), "answers outside blocks are answers");
  for (const DialogBlock& dialog : parsed.script.dialogs) {
    Require(inScript(dialog.line), "a dialog block names a line");
    for (const ScriptAction& action : dialog.actions) {
      Require(inScript(action.line) && action.line >= dialog.line, "a block's actions follow it");
      Require(action.kind != ScriptAction::Kind::Answer || action.afterReports == 0,
              "no answer in a block waits for reports");
    }
  }
}

}  // namespace
}  // namespace zyvo::ui

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zyvo::ui::CheckScript(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
