// The names of a download run: the run folder's stamp, the sub-folders, and
// which names from packet files may become entries of the run folder.
#include <gtest/gtest.h>

#include "runtime/utf.h"
#include "updates/run_folder.h"

namespace mivora::updates {
namespace {

std::string U8(const std::u16string& text) { return zyvo::Utf16ToUtf8(text); }

// A comma with its blank gives one underscore, but a full stop with its blank gives two ("19.
// Dezember" becomes 19__Dezember). Blanks at the end vanish, and an empty time leaves no
// underscore behind the date.
TEST(RunFolder, TheStampIsTheDateAndTimeWithSeparatorsAsUnderscores) {
  EXPECT_EQ(U8(RunFolderStamp(u"Saturday, December 19, 2026", u"13:05:09")), "Saturday_December_19_2026_13_05_09");
  EXPECT_EQ(U8(RunFolderStamp(u"Samstag, 19. Dezember 2026", u"13:05:09")), "Samstag_19__Dezember_2026_13_05_09");
  EXPECT_EQ(U8(RunFolderStamp(u"2026-12-19", u"01.02.03  ")), "2026_12_19_01_02_03");
  EXPECT_EQ(U8(RunFolderStamp(u"19/12/2026", u"")), "19_12_2026");
}

// The base may come with or without its closing slash; the result ends in exactly one either way.
TEST(RunFolder, SubFoldersHaveOneSeparatorEach) {
  EXPECT_EQ(U8(SubFolder(u"/tmp/MivoraUpdates/", u"Stamp")), "/tmp/MivoraUpdates/Stamp/");
  EXPECT_EQ(U8(SubFolder(u"/home/ann/Installs", u"Mivora Corvel 10.0")), "/home/ann/Installs/Mivora Corvel 10.0/");
}

TEST(RunFolder, OnlyPlainNamesMayBecomeEntries) {
  // Dots matter only when they are the whole name, so "..x" and "a..b" stay allowed.
  for (const char16_t* plain : {u"Mivora Corvel 10.0", u"setup.bin", u"..x", u"a..b", u"Lectum (10.0)", u"\u00e4"})
    EXPECT_TRUE(IsPlainEntryName(plain)) << U8(plain);
  // The length is given because a plain literal would end at the NUL and leave just "a", a name
  // that passes.
  const std::u16string withNul(u"a\0b", 3);
  for (const std::u16string& leaving : {std::u16string(), std::u16string(u"."), std::u16string(u".."),
                                        std::u16string(u"../up"), std::u16string(u"a/b"), std::u16string(u"a\\b"),
                                        withNul, std::u16string(u"tab\there"), std::u16string(u"line\n"),
                                        std::u16string(u"del\u007f"), std::u16string(u"c1\u0085")})
    EXPECT_FALSE(IsPlainEntryName(leaving)) << U8(leaving);
}

TEST(RunFolder, TheDownloadFileNameIsTheLocationsLastSegment) {
  // Query and fragment are cut from web addresses only. An empty name and ".." come back as they
  // are; it is IsPlainEntryName that turns both down.
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"http://host/update/Corvel/10.0/setup-10.0_1_0.bin", "setup-10.0_1_0.bin"},
      {u"https://host/a/setup.bin?fault_rate=1000#part", "setup.bin"},
      {u"http://host/a/", ""},
      {u"http://host/a/..?x=1", ".."},
      {u"/srv/updates/setup.exe", "setup.exe"},
      {u"C:\\Updates\\setup.exe", "setup.exe"},
      {u"/srv/updates/what?.bin", "what?.bin"},  // a path keeps what a web address's query would be
  };
  for (const auto& [location, name] : cases) EXPECT_EQ(U8(DownloadFileName(location)), name) << U8(location);
}

}  // namespace
}  // namespace mivora::updates
