// ExtractArchive over archives made at test time by Info-ZIP zip and Python's
// zipfile: the members' tree written below the target, hostile names refused
// before anything is made, links never followed nor made, broken data
// failing without leaving a partial file, and Zip64 members in bounded memory.
#include <sys/resource.h>

#include <set>

#include "archive_tools.h"
#include "packages/archive_reader.h"
#include "temp_profile.h"

namespace mivora::packages::testing {
namespace {

class ArchiveExtractionTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Outside()); }

  fs::path Work(const std::string& name) const { return fs::path(profile.Path("work")) / name; }
  fs::path Target() const { return Work("target"); }
  fs::path Outside() const { return Work("outside"); }

  bool Extract(const fs::path& archive, std::u16string_view prefix = u"") {
    ArchiveReader reader;
    if (!reader.Open(zyvo::Utf8ToUtf16(archive.string()))) return false;
    return reader.ExtractArchive(prefix, zyvo::Utf8ToUtf16(Target().string()));
  }

  // Every path below folder, "/" after folders, links marked "@".
  static std::set<std::string> Tree(const fs::path& folder) {
    std::set<std::string> tree;
    if (!fs::exists(folder)) return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      std::string path = fs::relative(entry.path(), folder).string();
      if (entry.is_symlink()) path += "@";
      else if (entry.is_directory()) path += "/";
      tree.insert(path);
    }
    return tree;
  }

  zyvo::testing::TempProfile profile;
};

TEST_F(ArchiveExtractionTest, InfoZipArchivesUnpackWholeInEveryStorageForm) {
  std::string varied;
  for (int i = 0; i < 300000; ++i) varied += static_cast<char>((i * 31 + i / 7) % 251);
  WriteFile(Work("tree/a.txt"), "alpha");
  WriteFile(Work("tree/sub/deep/b.bin"), varied);
  WriteFile(Work("tree/\xC3\xBCn\xC3\xAF/c.txt"), "utf-8 folder");
  fs::create_directories(Work("tree/empty"));
  struct Case {
    const char* form;
    const char* options;
  };
  for (const Case& c : {Case{"deflated", ""}, Case{"stored", "-0"}, Case{"data descriptors", "-fd"}}) {
    SCOPED_TRACE(c.form);
    fs::remove_all(Target());
    fs::remove(Work("tree.zip"));
    InfoZip(Work("tree"), Work("tree.zip"), c.options);
    ASSERT_TRUE(Extract(Work("tree.zip")));
    EXPECT_EQ(Tree(Target()), Tree(Work("tree")));
    EXPECT_EQ(ReadFile(Target() / "a.txt"), "alpha");
    EXPECT_EQ(ReadFile(Target() / "sub/deep/b.bin"), varied);
    EXPECT_EQ(ReadFile(Target() / "\xC3\xBCn\xC3\xAF/c.txt"), "utf-8 folder");
  }
}

TEST_F(ArchiveExtractionTest, PythonArchivesWithBackslashesDuplicatesAndPrefixes) {
  PythonZip(Work("python.zip"),
            "z.writestr('v10\\\\layers\\\\roads.lyr', 'roads', compress_type=zipfile.ZIP_DEFLATED)\n"
            "z.writestr('v10/\\u00e9t\\u00e9.txt', '\\u00e9t\\u00e9')\n"
            "z.writestr('v10/dup.txt', 'first')\n"
            "z.writestr('v10/dup.txt', 'second')\n"
            "z.writestr('v10/folder/', '')\n"
            "z.writestr('other/x.txt', 'x')");
  ASSERT_TRUE(Extract(Work("python.zip")));
  EXPECT_EQ(ReadFile(Target() / "v10/layers/roads.lyr"), "roads");
  EXPECT_EQ(ReadFile(Target() / "v10/\xC3\xA9t\xC3\xA9.txt"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(ReadFile(Target() / "v10/dup.txt"), "second") << "the later member replaces the earlier";
  EXPECT_TRUE(fs::is_directory(Target() / "v10/folder"));

  fs::remove_all(Target());
  ASSERT_TRUE(Extract(Work("python.zip"), u"v10\\"));
  EXPECT_EQ(Tree(Target()), (std::set<std::string>{"layers/", "layers/roads.lyr", "\xC3\xA9t\xC3\xA9.txt",
                                                   "dup.txt", "folder/"}));
}

TEST_F(ArchiveExtractionTest, NamesThatReachOutsideRefuseTheWholeArchive) {
  const std::string outside = Outside().string();
  const std::string hostile[] = {
      "../outside/evil.txt",
      "..\\\\outside\\\\evil.txt",
      "a/../../outside/evil.txt",
      "a\\\\..\\\\..\\\\outside\\\\evil.txt",
      outside + "/evil.txt",
      "/" + outside + "/evil.txt",
      "\\\\\\\\server\\\\share\\\\evil.txt",
      "C:evil.txt",
      "C:/evil.txt",
      "",
  };
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    fs::remove(Work("hostile.zip"));
    PythonZip(Work("hostile.zip"), "z.writestr('good.txt', 'good')\n"
                                   "with z.open(zipfile.ZipInfo('" + name + "'), 'w') as f: f.write(b'evil')");
    EXPECT_FALSE(Extract(Work("hostile.zip")));
    EXPECT_FALSE(fs::exists(Target())) << "nothing is made, not even the target";
    EXPECT_TRUE(Tree(Outside()).empty());
  }
  EXPECT_EQ(Tree(Work("")), (std::set<std::string>{"hostile.zip", "outside/"}));
}

// The reader hands a NUL stored in a name over as a blank, so the name is
// never cut short into another one.
TEST_F(ArchiveExtractionTest, ANulInAStoredNameCannotCutIt) {
  PythonZip(Work("nul.zip"), "z.writestr('evil#.txt.lyr', 'data')");
  PatchFile(Work("nul.zip"), "evil#", std::string("evil\0", 5), 2);
  ASSERT_TRUE(Extract(Work("nul.zip")));
  EXPECT_EQ(Tree(Target()), (std::set<std::string>{"evil .txt.lyr"}));
}

TEST_F(ArchiveExtractionTest, LinksAreNeitherMadeNorFollowed) {
  WriteFile(Outside() / "secret.txt", "original");

  // A link member (zip -y keeps links as links) becomes a plain file.
  WriteFile(Work("links/plain.txt"), "plain");
  fs::create_symlink(Outside() / "secret.txt", Work("links/link"));
  InfoZip(Work("links"), Work("links.zip"), "-y");
  ASSERT_TRUE(Extract(Work("links.zip")));
  EXPECT_EQ(Tree(Target()), (std::set<std::string>{"link", "plain.txt"}));
  EXPECT_EQ(ReadFile(Target() / "link"), (Outside() / "secret.txt").string());

  // Links planted in the target: a file behind one is skipped, a folder
  // behind one cannot be made.
  fs::remove_all(Target());
  fs::create_directories(Target());
  fs::create_symlink(Outside() / "secret.txt", Target() / "file.txt");
  fs::create_symlink(Outside(), Target() / "sub");
  PythonZip(Work("planted.zip"), "z.writestr('file.txt', 'replaced')\nz.writestr('next.txt', 'next')");
  EXPECT_TRUE(Extract(Work("planted.zip")));
  EXPECT_EQ(ReadFile(Target() / "next.txt"), "next");
  EXPECT_TRUE(fs::is_symlink(Target() / "file.txt"));
  PythonZip(Work("through.zip"), "z.writestr('sub/evil.txt', 'evil')");
  EXPECT_FALSE(Extract(Work("through.zip")));

  EXPECT_EQ(ReadFile(Outside() / "secret.txt"), "original");
  EXPECT_EQ(Tree(Outside()), (std::set<std::string>{"secret.txt"}));
}

TEST_F(ArchiveExtractionTest, ANameThatIsBothFileAndFolder) {
  PythonZip(Work("file_first.zip"), "z.writestr('a', 'file')\nz.writestr('a/b.txt', 'below')");
  EXPECT_FALSE(Extract(Work("file_first.zip"))) << "the folder cannot be made";

  fs::remove_all(Target());
  PythonZip(Work("folder_first.zip"), "z.writestr('a/', '')\nz.writestr('a', 'file')\nz.writestr('z.txt', 'z')");
  EXPECT_TRUE(Extract(Work("folder_first.zip"))) << "the file that cannot be made is skipped";
  EXPECT_TRUE(fs::is_directory(Target() / "a"));
  EXPECT_EQ(ReadFile(Target() / "z.txt"), "z");
}

TEST_F(ArchiveExtractionTest, LongNamesAreWrittenWholeOrFailTheExtraction) {
  const std::string longPath = std::string(200, 'd') + "/" + std::string(200, 'e') + ".txt";
  PythonZip(Work("long.zip"), "z.writestr('" + longPath + "', 'long')");
  ASSERT_TRUE(Extract(Work("long.zip")));
  EXPECT_EQ(ReadFile(Target() / longPath), "long");

  fs::remove_all(Target());
  PythonZip(Work("too_long.zip"), "z.writestr('" + std::string(300, 'n') + ".txt', 'x')");
  EXPECT_FALSE(Extract(Work("too_long.zip")));
  EXPECT_TRUE(Tree(Target()).empty()) << "no cut name is written";
}

// The byte offset of the first member's data.
std::size_t FirstDataOffset(const std::string& archive) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<unsigned char>(archive[at]) | static_cast<unsigned char>(archive[at + 1]) << 8;
  };
  return 30 + u16(26) + u16(28);
}

TEST_F(ArchiveExtractionTest, BrokenDataFailsAndLeavesNoPartialFile) {
  // Hexadecimal digits of random bytes: deflate codes them, not stores them.
  const std::string varied = "__import__('random').Random(1).randbytes(200000).hex()";

  // A stored member with one byte changed: its checksum does not match.
  PythonZip(Work("checksum.zip"), "z.writestr('ok.txt', 'ok')\n"
                                  "z.writestr('bad.txt', 'A' * 100000 + 'MARK' + 'A' * 100000)");
  PatchFile(Work("checksum.zip"), "MARK", "MARX");
  // A deflated member whose compressed stream is damaged in the middle.
  PythonZip(Work("deflate.zip"), "z.writestr('bad.txt', " + varied + ", compress_type=zipfile.ZIP_DEFLATED)");
  std::string deflate = ReadFile(Work("deflate.zip"));
  for (std::size_t i = 0; i < 64; ++i) deflate[FirstDataOffset(deflate) + 20000 + i] ^= 0x5A;
  WriteFile(Work("deflate.zip"), deflate);
  // Declared sizes that lie, smaller and larger than the data (both copies
  // of the size: local header and central directory).
  PythonZip(Work("sizes.zip"), "z.writestr('bad.txt', " + varied + ", compress_type=zipfile.ZIP_DEFLATED)");
  const std::string real("\x80\x1a\x06\x00", 4);  // 400000
  fs::copy_file(Work("sizes.zip"), Work("smaller.zip"));
  PatchFile(Work("smaller.zip"), real, std::string("\x40\x0d\x03\x00", 4), 2);  // 200000
  fs::copy_file(Work("sizes.zip"), Work("larger.zip"));
  PatchFile(Work("larger.zip"), real, std::string("\x00\x1b\x06\x00", 4), 2);  // 400128

  // A deflated member whose recorded checksum (both copies) is not its data's.
  PythonZip(Work("deflated-checksum.zip"), "z.writestr('bad.txt', " + varied + ", compress_type=zipfile.ZIP_DEFLATED)");
  const zyvo::testing::ProgramResult patched = zyvo::testing::RunProgram(
      "python3", {"-c", "import random, struct, sys, zlib\n"
                        "crc = zlib.crc32(" + varied + ".encode())\n"
                        "bytes = open(sys.argv[1], 'rb').read()\n"
                        "assert bytes.count(struct.pack('<I', crc)) == 2\n"
                        "open(sys.argv[1], 'wb').write(bytes.replace(struct.pack('<I', crc), struct.pack('<I', crc ^ 1)))",
                  Work("deflated-checksum.zip").string()});
  ASSERT_EQ(patched.exitCode, 0) << patched.output;

  for (const char* archive : {"checksum.zip", "deflate.zip", "deflated-checksum.zip", "smaller.zip", "larger.zip"}) {
    SCOPED_TRACE(archive);
    fs::remove_all(Target());
    EXPECT_FALSE(Extract(Work(archive)));
    EXPECT_FALSE(fs::exists(Target() / "bad.txt")) << "the partial file is removed";
  }

  // The whole-member read keeps to the declared size.
  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(zyvo::Utf8ToUtf16(Work("smaller.zip").string())));
  std::u16string name = u"bad.txt", text;
  ASSERT_TRUE(reader.ReadArchiveMember(name, false, text));
  EXPECT_EQ(text.size(), 200000u);
}

// Members are written by several writers at once: every file whole, and of
// the members of one name the last one left, as Python's own extraction
// (one member after the other) leaves them.
TEST_F(ArchiveExtractionTest, ManyMembersAtOnceEachWholeAndTheLastOfANameLeft) {
  PythonZip(Work("many.zip"),
            "r = __import__('random').Random(5)\n"
            "for i in range(600):\n"
            "    method = zipfile.ZIP_DEFLATED if i % 3 else zipfile.ZIP_STORED\n"
            "    z.writestr(f'f{i % 7}/m{i}.txt', r.randbytes(r.randint(0, 40000)).hex(), compress_type=method)\n"
            "    if i % 60 == 0:\n"
            "        # The first of the name is by far the largest: written last, it would win.\n"
            "        text = 'first' * 400000 if i == 0 else f'number {i}'\n"
            "        z.writestr('f0/dup.txt', text, compress_type=zipfile.ZIP_DEFLATED)\n");
  const zyvo::testing::ProgramResult python = zyvo::testing::RunProgram(
      "python3", {"-c", "import sys, warnings, zipfile\nwarnings.simplefilter('ignore')\n"
                        "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])",
                  Work("many.zip").string(), Work("python").string()});
  ASSERT_EQ(python.exitCode, 0) << python.output;
  ASSERT_TRUE(Extract(Work("many.zip")));
  ASSERT_EQ(Tree(Target()), Tree(Work("python")));
  EXPECT_TRUE(ReadFile(Target() / "f0/dup.txt") == "number 540") << "an earlier member of the name was left";
  for (const std::string& path : Tree(Work("python"))) {
    if (path.back() != '/') {
      EXPECT_TRUE(ReadFile(Target() / path) == ReadFile(Work("python") / path)) << path << " differs";
    }
  }

  // A broken member among many fails the whole and leaves no part of itself.
  PythonZip(Work("broken.zip"),
            "for i in range(200):\n"
            "    z.writestr(f'm{i}.txt', str(i) * 5000, compress_type=zipfile.ZIP_DEFLATED)\n"
            "    if i == 100: z.writestr('bad.txt', 'A' * 100000 + 'MARK' + 'A' * 100000)\n");
  PatchFile(Work("broken.zip"), "MARK", "MARX");
  fs::remove_all(Target());
  EXPECT_FALSE(Extract(Work("broken.zip")));
  EXPECT_FALSE(fs::exists(Target() / "bad.txt"));
}

TEST_F(ArchiveExtractionTest, ACutArchiveDoesNotOpen) {
  PythonZip(Work("whole.zip"), "z.writestr('a.txt', 'a' * 100000)\nz.writestr('b.txt', 'b' * 100000)");
  const std::string whole = ReadFile(Work("whole.zip"));
  WriteFile(Work("cut.zip"), whole.substr(0, whole.size() / 2));
  ArchiveReader reader;
  EXPECT_FALSE(reader.Open(zyvo::Utf8ToUtf16(Work("cut.zip").string())));
  EXPECT_FALSE(reader.ExtractArchive(u"", zyvo::Utf8ToUtf16(Target().string())));
  EXPECT_FALSE(fs::exists(Target()));
}

long PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// An archive of more than 4 GiB whose first member is more than 4 GiB, so
// the members after it lie past the 4 GiB offset: Zip64 sizes and offsets.
TEST_F(ArchiveExtractionTest, Zip64MembersPastFourGibibytesInBoundedMemory) {
  constexpr std::uintmax_t kBig = (4ull << 30) + (1u << 20);
  PythonZip(Work("zip64.lpk"),
            "with z.open(zipfile.ZipInfo('big.bin'), 'w', force_zip64=True) as f:\n"
            "    chunk = bytes(1 << 20)\n"
            "    for _ in range(" + std::to_string(kBig >> 20) + "): f.write(chunk)\n"
            "z.writestr('zyvoinfo/item.pkinfo', '<pkinfo><id>past 4 GiB</id></pkinfo>',"
            " compress_type=zipfile.ZIP_DEFLATED)");
  ASSERT_GT(fs::file_size(Work("zip64.lpk")), 4ull << 30);

  ArchiveReader reader;
  ASSERT_TRUE(reader.Open(zyvo::Utf8ToUtf16(Work("zip64.lpk").string())));
  std::u16string name = u"zyvoinfo\\item.pkinfo", text;
  ASSERT_TRUE(reader.ReadArchiveMember(name, true, text));
  EXPECT_EQ(text, u"<pkinfo><id>past 4 GiB</id></pkinfo>");

  const long before = PeakMemoryKiB();
  ASSERT_TRUE(reader.ExtractArchive(u"", zyvo::Utf8ToUtf16(Target().string())));
  EXPECT_LT(PeakMemoryKiB() - before, 256 * 1024) << "the member passed through in blocks";
  EXPECT_EQ(fs::file_size(Target() / "big.bin"), kBig);
  EXPECT_EQ(ReadFile(Target() / "zyvoinfo/item.pkinfo"), "<pkinfo><id>past 4 GiB</id></pkinfo>");
  fs::remove(Target() / "big.bin");
  reader.Close();
  fs::remove(Work("zip64.lpk"));
}

}  // namespace
}  // namespace mivora::packages::testing
