// The resource compiler on script snippets: what each compiles to (its --dump
// listing) and how it reports mistakes, with the file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "temp_profile.h"

namespace zyvo::testing {
namespace {

// Runs the resource compiler as a separate Python program on scripts written to a temporary
// profile, then checks its exit code and captured output. Write() puts a file below tmp/, and
// Compile() stores the script there as snippet.rc and starts the compiler on it. Files that a
// script includes or embeds must be written before Compile() is called. Two tests walk through
// tables of snippets and mistakes; the others look at an error inside a header and at the
// generated tables with their dependency file.
class RcCompilerTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = profile_.Path("tmp/" + name);
    // Creating the parent folders first matters because ofstream does not create them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the compiler opens the file. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Each call overwrites the same snippet.rc. Passing options replaces the default --dump instead
  // of adding to it.
  ProgramResult Compile(const std::string& script, const std::vector<std::string>& options = {"--dump"}) const {
    std::vector<std::string> words = {ZYVO_RC, Write("snippet.rc", script)};
    words.insert(words.end(), options.begin(), options.end());
    return RunProgram(ZYVO_PYTHON, words);
  }

  // GoogleTest builds a new fixture for each test, so files are shared between the passes of a
  // loop but not between tests.
  TempProfile profile_;
};

struct Snippet {
  const char* name;
  const char* script;
  // Compared as a whole, so the final newline and the order of the lines count. Resources are
  // listed by identifier, not as written: the script that gives NEXT (0x10 | 1 = 17) before BASE
  // (16) lists string 16 first.
  const char* listing;
};

// Styles are the control's defaults with the script's own flags added and NOT flags removed. LTEXT
// gives 0x50020000: child 0x40000000, visible 0x10000000 and group 0x00020000. RTEXT with
// SS_NOTIFY adds 0x2 and 0x100 for 0x50020102. CTEXT adds 0x1, and its two NOTs take away visible
// and group, which leaves 0x40000001. A dialog's STYLE replaces the default instead, though
// CAPTION and FONT still add their bits: 0x80880000 becomes 0x80C80040.
const Snippet kSnippets[] = {
    {"escapes and doubled quotes",
     R"(STRINGTABLE { 1, "a\r\nb\tc\\d\"e""f" })", R"(string 1 "a\r\nb\tc\\d\"e\"f")"
                                                  "\n"},
    {"octal and hexadecimal escapes, joined strings, UTF-8",
     R"(STRINGTABLE BEGIN 2 "\101\x42" "C" 3, "Größe\a" END)",
     "string 2 \"ABC\"\nstring 3 \"Größe\\x07\"\n"},
    {"an escaped backslash right after a carriage return",
     R"(STRINGTABLE { 101 "size\r\\Speed" })", R"(string 101 "size\r\\Speed")"
                                              "\n"},
    {"defined names and expressions as identifiers",
     "#define BASE 0x10\n#define NEXT (BASE | 1)\nSTRINGTABLE { NEXT \"x\" BASE \"y\" }",
     "string 16 \"y\"\nstring 17 \"x\"\n"},
    {"a dialog without STYLE gets the default style, CAPTION adds the caption, FONT sets the font",
     "1 DIALOGEX 0, 0, 50, 20\nCAPTION \"T\"\nFONT 8, \"MS Shell Dlg\"\nBEGIN\nEND",
     "dialog 1 0,0,50,20 style=0x80C80040 exstyle=0x00000000 caption=\"T\" font=8,\"MS Shell Dlg\",0,0,1\n"},
    {"STYLE replaces the default; EXSTYLE; negative coordinates",
     "2 DIALOGEX -5, 3, 10, 10 STYLE WS_POPUP | DS_MODALFRAME EXSTYLE WS_EX_TOPMOST { }",
     "dialog 2 -5,3,10,10 style=0x80000080 exstyle=0x00000008 caption=\"\"\n"},
    {"text controls: default styles, added styles, NOT and extended styles",
     "3 DIALOGEX 0, 0, 9, 9 {\n"
     "  LTEXT \"l\", IDC_STATIC, 1, 2, 3, 4\n"
     "  RTEXT \"r\", 5, 1, 2, 3, 4, SS_NOTIFY\n"
     "  CTEXT \"c\", 6, 1, 2, 3, 4, NOT WS_VISIBLE | NOT WS_GROUP, WS_EX_CLIENTEDGE\n"
     "}",
     "dialog 3 0,0,9,9 style=0x80880000 exstyle=0x00000000 caption=\"\"\n"
     "  control -1 Static \"l\" 1,2,3,4 style=0x50020000 exstyle=0x00000000\n"
     "  control 5 Static \"r\" 1,2,3,4 style=0x50020102 exstyle=0x00000000\n"
     "  control 6 Static \"c\" 1,2,3,4 style=0x40000001 exstyle=0x00000200\n"},
    {"buttons, check boxes, radio buttons and group boxes",
     "4 DIALOGEX 0, 0, 9, 9 {\n"
     "  PUSHBUTTON \"p\", IDCANCEL, 0, 0, 1, 1\n"
     "  DEFPUSHBUTTON \"d\", IDOK, 0, 0, 1, 1, NOT WS_TABSTOP\n"
     "  CHECKBOX \"c\", 10, 0, 0, 1, 1\n"
     "  AUTOCHECKBOX \"a\", 11, 0, 0, 1, 1\n"
     "  RADIOBUTTON \"r\", 12, 0, 0, 1, 1\n"
     "  AUTORADIOBUTTON \"ar\", 13, 0, 0, 1, 1, WS_GROUP\n"
     "  GROUPBOX \"g\", 14, 0, 0, 1, 1\n"
     "}",
     "dialog 4 0,0,9,9 style=0x80880000 exstyle=0x00000000 caption=\"\"\n"
     "  control 2 Button \"p\" 0,0,1,1 style=0x50010000 exstyle=0x00000000\n"
     "  control 1 Button \"d\" 0,0,1,1 style=0x50000001 exstyle=0x00000000\n"
     "  control 10 Button \"c\" 0,0,1,1 style=0x50010002 exstyle=0x00000000\n"
     "  control 11 Button \"a\" 0,0,1,1 style=0x50010003 exstyle=0x00000000\n"
     "  control 12 Button \"r\" 0,0,1,1 style=0x50010004 exstyle=0x00000000\n"
     "  control 13 Button \"ar\" 0,0,1,1 style=0x50030009 exstyle=0x00000000\n"
     "  control 14 Button \"g\" 0,0,1,1 style=0x50000007 exstyle=0x00000000\n"},
    {"edit fields, icons and generic controls",
     "5 DIALOGEX 0, 0, 9, 9 {\n"
     "  EDITTEXT 20, 1, 2, 3, 4, ES_PASSWORD | ES_AUTOHSCROLL\n"
     "  ICON 224, 21, 23, 6\n"
     "  ICON \"app\", 22, 1, 2, 21, 20\n"
     "  CONTROL \"\", 23, \"SysAnimate32\", ACS_CENTER | ACS_TRANSPARENT, 6, 27, 232, 33\n"
     "  CONTROL \"x\", 24, BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, 1, 2, 3, 4, WS_EX_RIGHT\n"
     "}",
     "dialog 5 0,0,9,9 style=0x80880000 exstyle=0x00000000 caption=\"\"\n"
     "  control 20 Edit \"\" 1,2,3,4 style=0x508100A0 exstyle=0x00000000\n"
     "  control 21 Static \"224\" 23,6,0,0 style=0x50000003 exstyle=0x00000000\n"
     "  control 22 Static \"app\" 1,2,21,20 style=0x50000003 exstyle=0x00000000\n"
     "  control 23 SysAnimate32 \"\" 6,27,232,33 style=0x50000003 exstyle=0x00000000\n"
     "  control 24 Button \"x\" 1,2,3,4 style=0x50010003 exstyle=0x00001000\n"},
    {"menus: pop-ups, items with options, separators",
     "3166 MENU\nBEGIN\n  POPUP \"Context\"\n  BEGIN\n"
     "    MENUITEM \"&Copy\\tCtrl+C\", 40001\n    MENUITEM SEPARATOR\n"
     "    MENUITEM \"Select &All\\tCtrl+A\", 40005, GRAYED CHECKED\n  END\nEND",
     "menu 3166\n  popup \"Context\" flags=0x0010\n    item 40001 \"&Copy\\tCtrl+C\" flags=0x0000\n    separator\n"
     "    item 40005 \"Select &All\\tCtrl+A\" flags=0x0009\n"},
    {"binary resources by type and identifier, in type order",
     "201 ANIMATION \"clip.bin\"\n5 rcdata \"clip.bin\"", "binary ANIMATION 201 size=4\nbinary RCDATA 5 size=4\n"},
    {"comments and an included header with #pragma once",
     "// line comment\n#include \"ids.h\"\n#include \"ids.h\"\n/* block\n comment */ STRINGTABLE { ID_ONE \"one\" }",
     "string 1 \"one\"\n"},
};

TEST_F(RcCompilerTest, SnippetsCompileToTheirListing) {
  // The length is passed because the data starts with a NUL byte; without it the string would be
  // empty and the listed size=4 would be wrong.
  Write("clip.bin", std::string("\0\1\2\3", 4));
  // Written once before the loop, since only snippet.rc changes from pass to pass. One snippet
  // includes this header twice.
  Write("ids.h", "#pragma once\n#define ID_ONE 1\n");
  for (const Snippet& snippet : kSnippets) {
    const ProgramResult result = Compile(snippet.script);
    // EXPECT rather than ASSERT lets the remaining snippets run after a failure; the output is
    // shown because it holds the compiler's message.
    EXPECT_EQ(result.exitCode, 0) << snippet.name << "\n" << result.output;
    EXPECT_EQ(result.output, snippet.listing) << snippet.name;
  }
}

struct Mistake {
  const char* script;
  const char* message;  // after "PATH:"
};

const Mistake kMistakes[] = {
    {"STRINGTABLE {\n 1 \"open\n}", "2: error: string not closed on its line"},
    {"STRINGTABLE {\n\n 1 \"a\\qb\" }", "3: error: unknown escape \\q"},
    {"STRINGTABLE {\n 1 \"a\"\n 1 \"b\" }", "3: error: string 1 is defined twice (first at "},
    {"STRINGTABLE {\n 1 \"a\"\n", "1: error: STRINGTABLE has no END"},
    {"STRINGTABLE { 70000 \"a\" }", "1: error: string identifier 70000 is out of range (0 to 65535)"},
    {"1 DIALOGEX 0, 0, 9, 9\nSTYLE WS_POPUPP\n{ }", "2: error: unknown name WS_POPUPP"},
    {"1 DIALOGEX 0, 0, 9, 9\nMENU 3\n{ }", "2: error: unknown dialog statement MENU"},
    {"1 DIALOGEX 0, 0, 9, 9 {\n LTEXT \"a\", 1, 2, 3, 4\n}", "3: error: expected \",\" after the width of LTEXT (line 2)"},
    {"1 DIALOGEX 0, 0, 9, 9 {\n\n BUTTONX \"a\", 1, 2, 3, 4, 5\n}", "3: error: unknown control BUTTONX"},
    {"1 DIALOGEX 0, 0, 9, 9 {\n LTEXT \"a\", 1, 40000, 3, 4, 5\n}", "2: error: x of LTEXT (line 2) 40000 is out of range"},
    {"1 DIALOGEX 0, 0, 9, 9 {\n CONTROL \"a\", 1, 7, 0, 1, 2, 3, 4\n}", "2: error: expected a class name for CONTROL"},
    {"1 DIALOGEX 0, 0, 9, 9\n", "1: error: DIALOGEX 1 has no BEGIN"},
    {"1 MENU {\n MENUITEM \"a\", 1, BOLD\n}", "2: error: expected a menu option"},
    {"\n201 ANIMATION \"missing.bin\"", "2: error: cannot read missing.bin"},
    {"#if 1\n", "1: error: unsupported directive #if"},
    {"STRINGTABLE { 1 \"a\" }\n\"stray\"", "2: error: expected a resource statement"},
};

TEST_F(RcCompilerTest, MistakesAreReportedWithTheirLine) {
  for (const Mistake& mistake : kMistakes) {
    const ProgramResult result = Compile(mistake.script);
    EXPECT_EQ(result.exitCode, 1) << mistake.script;
    // Searches instead of comparing whole output because the path before snippet.rc lies in the
    // temporary profile. The colon in front of the line number makes it match exactly: 2 cannot be
    // found inside 12.
    EXPECT_NE(result.output.find("snippet.rc:" + std::string(mistake.message)), std::string::npos)
        << mistake.script << "\n" << result.output;
  }
}

TEST_F(RcCompilerTest, AMistakeInAnIncludedFileNamesThatFile) {
  Write("bad_ids.h", "#define ONE 1\n#define TWO UNKNOWN_NAME\n");
  const ProgramResult result = Compile("#include \"bad_ids.h\"\nSTRINGTABLE { ONE \"one\" }");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("bad_ids.h:2: error: unknown name UNKNOWN_NAME"), std::string::npos) << result.output;
}

TEST_F(RcCompilerTest, TablesAndTheirDependenciesAreWritten) {
  Write("clip.bin", "data");
  Write("ids.h", "#pragma once\n#define ID_ONE 1\n");
  const std::string tables = profile_.Path("tmp/out/tables.cpp");
  // The literal is split after \x9F because a hexadecimal escape takes in every hex digit that
  // follows, and the "e" would become part of it.
  const ProgramResult result = Compile("#include \"ids.h\"\nSTRINGTABLE { ID_ONE \"Gr\xC3\xB6\xC3\x9F" "e\\r\\n\" }\n"
                                       "201 ANIMATION \"clip.bin\"",
                                       {"--tables", tables, "--depfile", tables + ".d"});
  // ASSERT stops here, as the files read below mean nothing after a failed run.
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::ifstream in(tables);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The length counts UTF-16 units: G, r, ö, ß, e, carriage return and line feed make 7, although
  // the UTF-8 text has 9 bytes. The raw literal keeps the backslashes, so the escapes themselves
  // are looked for in the generated source.
  EXPECT_NE(text.find(R"({1, u"Gr\u00F6\u00DFe\015\012", 7})"), std::string::npos) << text;
  // The final 4 is the size of clip.bin, which holds "data".
  EXPECT_NE(text.find(R"({"ANIMATION", 201, kBinary_ANIMATION_201, 4})"), std::string::npos) << text;
  EXPECT_NE(text.find("ZyvoResourceDirectory"), std::string::npos);
  std::ifstream depIn(tables + ".d");
  const std::string deps((std::istreambuf_iterator<char>(depIn)), std::istreambuf_iterator<char>());
  // Searching backwards from position 0 can match only at the start, so this tests that the rule
  // begins with the tables file as its target.
  EXPECT_EQ(deps.rfind(tables + ": ", 0), 0u) << deps;
  // The script, the header and the embedded file must all be named, or a build would not run the
  // compiler again when one of them changes.
  EXPECT_NE(deps.find("snippet.rc"), std::string::npos) << deps;
  EXPECT_NE(deps.find("ids.h"), std::string::npos) << deps;
  EXPECT_NE(deps.find("clip.bin"), std::string::npos) << deps;
}

}  // namespace
}  // namespace zyvo::testing
