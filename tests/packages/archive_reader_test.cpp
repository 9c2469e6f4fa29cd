// ArchiveReader over archives made at test time by Info-ZIP zip and Python's
// zipfile: lookup with either separator, the whole-member read with its
// limit, and member text decoding.
#include "packages/archive_reader.h"

#include "archive_tools.h"
#include "packages/package_text.h"
#include "temp_profile.h"

namespace mivora::packages::testing {
namespace {

// Each test writes its own archives into a temporary work folder, opens them with an ArchiveReader
// and compares what lookup and reading give back. The reader holds one open archive at a time, so
// a later Open moves the same object on to another file. Lookup takes the member name by reference
// and can rewrite it, which is why names are kept in variables and set again between checks. The
// decoding test at the end needs no archive and passes raw bytes straight to DecodePackageText.
class ArchiveReaderTest : public ::testing::Test {
 protected:
  fs::path Work(const std::string& name) const { return fs::path(profile.Path("work")) / name; }
  std::u16string Path16(const fs::path& path) const { return zyvo::Utf8ToUtf16(path.string()); }

  zyvo::testing::TempProfile profile;
};

TEST_F(ArchiveReaderTest, MembersAreFoundWithEitherSeparatorWithoutRegardToCase) {
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"), "<pkinfo/>");
  InfoZip(Work("tree"), Work("slashes.lpk"));
  // The four backslashes become two in the Python source, which Python reads as one, so the stored
  // member name holds a single backslash.
  PythonZip(Work("backslashes.lpk"), "z.writestr('zyvoinfo\\\\item.pkinfo', '<pkinfo/>')");

  ArchiveReader reader;
  std::u16string name = u"zyvoinfo\\item.pkinfo";
  EXPECT_FALSE(reader.HasArchiveMember(name)) << "nothing is open";

  ASSERT_TRUE(reader.Open(Path16(Work("slashes.lpk"))));
  EXPECT_TRUE(reader.HasArchiveMember(name));
  EXPECT_EQ(name, u"zyvoinfo/item.pkinfo") << "the found form is handed back";
  // This spelling differs from the stored member in both case and separator, so the two rules have
  // to work together.
  std::u16string upper = u"ZYVOINFO\\Item.PKINFO";
  EXPECT_TRUE(reader.HasArchiveMember(upper));
  std::u16string other = u"zyvoinfo\\other.pkinfo";
  EXPECT_FALSE(reader.HasArchiveMember(other));

  // Opening a second archive needs no Close in between; lookups then go to the new one.
  ASSERT_TRUE(reader.Open(Path16(Work("backslashes.lpk"))));
  // The lookup in the first archive rewrote the name with a slash, so the backslash form has to be
  // restored.
  name = u"zyvoinfo\\item.pkinfo";
  EXPECT_TRUE(reader.HasArchiveMember(name));
  EXPECT_EQ(name, u"zyvoinfo\\item.pkinfo") << "found as given";
  name = u"zyvoinfo/item.pkinfo";
  EXPECT_FALSE(reader.HasArchiveMember(name)) << "only \\ is tried in place of /";

  reader.Close();
  EXPECT_FALSE(reader.HasArchiveMember(name));
  EXPECT_FALSE(reader.Open(Path16(Work("missing.lpk"))));
}

TEST_F(ArchiveReaderTest, AMemberOfFourMillionBytesOrMoreIsNotReadAsText) {
  struct Case {
    const char* method;
    std::size_t size;
    bool read;
  };
  // The sizes sit on both sides of the limit: 3,999,999 bytes are read, 4,000,000 are not. The
  // deflated member is a run of one letter and takes up far less room in the archive, so the limit
  // must apply to the unpacked size.
  const Case cases[] = {{"ZIP_STORED", 3'999'999, true},
                        {"ZIP_DEFLATED", 3'999'999, true},
                        {"ZIP_STORED", 4'000'000, false},
                        {"ZIP_DEFLATED", 4'000'000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.size));
    const fs::path archive = Work("limit.zip");
    // One '<' and size - 1 times 'x' give exactly size bytes. Python does the repeating, which
    // keeps the program text passed on its command line short.
    PythonZip(archive, "z.writestr('m.xml', '<' + 'x' * " + std::to_string(c.size - 1) +
                           ", compress_type=zipfile." + c.method + ")");
    ArchiveReader reader;
    ASSERT_TRUE(reader.Open(Path16(archive)));
    std::u16string name = u"m.xml", text = u"unchanged";
    EXPECT_EQ(reader.ReadArchiveMember(name, false, text), c.read);
    // All bytes are ASCII, so a byte becomes one UTF-16 unit and the sizes match. A refused read
    // leaves the nine characters of "unchanged" in place.
    EXPECT_EQ(text.size(), c.read ? c.size : 9u);
  }
}

TEST_F(ArchiveReaderTest, TextStartsAtTheFirstTagWhenAsked) {
  // The escapes reach Python unexpanded: EF BB BF is the UTF-8 byte order mark and C3 A9 is one
  // accented letter. PythonZip indents each line of the statements under its with block.
  PythonZip(Work("text.zip"),
            "z.writestr('bom.xml', b'\\xef\\xbb\\xbf<a>\\xc3\\xa9</a>')\n"
            "z.writestr('plain.txt', b'no tags here')\n"
            "z.writestr('empty.xml', b'')");
  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(Path16(Work("text.zip"))));
  std::u16string name = u"bom.xml", text;
  ASSERT_TRUE(reader.ReadArchiveMember(name, true, text));
  // With the flag set, what comes before the first '<' is dropped, here the byte order mark;
  // without it the mark stays as U+FEFF.
  EXPECT_EQ(text, u"<a>\u00e9</a>");
  ASSERT_TRUE(reader.ReadArchiveMember(name, false, text));
  EXPECT_EQ(text, u"\ufeff<a>\u00e9</a>");
  name = u"plain.txt";
  text = u"unchanged";
  // The result tells whether bytes were read, not whether text is left: without a '<' the call
  // succeeds and empties the text.
  EXPECT_TRUE(reader.ReadArchiveMember(name, true, text)) << "bytes were read";
  EXPECT_EQ(text, u"");
  name = u"empty.xml";
  EXPECT_FALSE(reader.ReadArchiveMember(name, false, text)) << "no byte was read";
  name = u"missing.xml";
  EXPECT_FALSE(reader.ReadArchiveMember(name, false, text));
}

// File names on this platform tell case apart: another spelling is another
// archive and is opened, never answered with the one already open.
TEST_F(ArchiveReaderTest, OpeningAnotherSpellingOpensThatFile) {
  PythonZip(Work("a.lpk"), "z.writestr('m.txt', '<lower/>')");
  // The two names are separate files only where the file system tells case apart; elsewhere this
  // would overwrite the first archive.
  PythonZip(Work("A.lpk"), "z.writestr('m.txt', '<upper/>')");
  ArchiveReader reader;
  std::u16string name = u"m.txt", text;
  ASSERT_TRUE(reader.Open(Path16(Work("a.lpk"))));
  // Opening the path that is already open succeeds too, and its members stay readable.
  ASSERT_TRUE(reader.Open(Path16(Work("a.lpk"))));
  ASSERT_TRUE(reader.ReadArchiveMember(name, false, text));
  EXPECT_EQ(text, u"<lower/>");
  ASSERT_TRUE(reader.Open(Path16(Work("A.lpk"))));
  ASSERT_TRUE(reader.ReadArchiveMember(name, false, text));
  EXPECT_EQ(text, u"<upper/>");
}

TEST(PackageText, DecodesUtf8UpToTheFirstInvalidSequence) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  // Decoding keeps what precedes the first bad sequence and does not resume after it, so the
  // trailing b must not appear. That b is a separate literal because a hex escape would otherwise
  // take it as another digit. ED 9F BF is U+D7FF, the last code point before the surrogates. A
  // zero byte also ends the text, and its string needs an explicit length to hold it.
  const Case cases[] = {
      {"plain", u"plain"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x82\xAC!", u"\u20ac!"},
      {"\xED\x9F\xBF", u"\ud7ff"},
      {"a\xF0\x9F\x98\x80" "b", u"a\U0001F600b"},      // four bytes: a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"a\xE0\x80\x80" "b", u"a"},                     // overlong three-byte form
      {"a\xF0\x8F\xBF\xBF" "b", u"a"},                 // overlong four-byte form
      {"a\xF4\x90\x80\x80" "b", u"a"},                 // beyond U+10FFFF
      {"a\xC0\x80" "b", u"a"},
      {"a\x80" "b", u"a"},                             // stray continuation byte
      {"a\xE2\x82", u"a"},                             // cut short
      {"a\xF0\x9F\x98" "b", u"a"},
      {std::string("a\0b", 3), u"a"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodePackageText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace mivora::packages::testing
