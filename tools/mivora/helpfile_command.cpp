// mivora helpfile: the copy of a help file for the UI language.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/cli.h"
#include "locale_functions.h"
#include "runtime/utf.h"

namespace mivora {

// The handler loads the locale functions at run time and reports the loader's own error text if
// that fails. Its returns are cast to int so that the lambda has one return type.
const Command kHelpFileCommand = {
    "helpfile",
    "usage: mivora helpfile REFERENCE [--ext .CHM]\n"
    "  Shows the help file that REFERENCE (a path, optionally with a ::topic or >window\n"
    "  suffix) resolves to for the UI language; a name without an extension gets --ext.\n"
    "  Prints the suffix alone (or nothing) when no copy exists, and exits with 1 then.\n",
    "resolve a help file reference for the UI language", [](const std::vector<std::string>& words) {
      const Args args(words, {"ext"}, {});
      args.ExpectPositional(1, 1);
      std::string error;
      const LocaleFunctions* f = LoadLocaleFunctions(error);
      if (!f) {
        std::cerr << "mivora helpfile: " << error << "\n";
        return static_cast<int>(kExitFailed);
      }
      // The locale functions work on UTF-16 while the command line and the output are UTF-8, so
      // the text is converted on the way in and out.
      const std::u16string reference = zyvo::Utf8ToUtf16(args.Positional(0, "REFERENCE"));
      const std::u16string extension = zyvo::Utf8ToUtf16(args.Option("ext").value_or(".CHM"));
      std::u16string result;
      f->GetLocaleHelpFile(reference.c_str(), result, extension.c_str());
      std::cout << zyvo::Utf16ToUtf8(result) << "\n";
      // A result that starts with the suffix has no file before it: "::intro" alone exits with
      // failure, while "/help/a.chm::intro" counts as found. The result is printed in both cases,
      // so scripts should go by the exit code.
      const bool found = !result.empty() && result.front() != u':' && result.front() != u'>';
      return static_cast<int>(found ? kExitOk : kExitFailed);
    }};

}  // namespace mivora
