// The reply scanner: preparing a reply, the flat pair scan on well-formed and
// hostile replies, key lookup, error replies, and reading saved reply files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>

#include "net/reply_scanner.h"
#include "runtime/utf.h"
#include "temp_profile.h"

namespace mivora::net {

// gtest finds this through the namespace of its argument, so it has to stay in mivora::net and
// outside the unnamed namespace below. Without it a failed comparison would show the pairs in a
// much less readable form.
void PrintTo(const ReplyPair& pair, std::ostream* out) {
  *out << "(" << ::testing::PrintToString(pair.key) << ", " << ::testing::PrintToString(pair.value) << ")";
}

namespace {

using namespace std::string_literals;

// Runs both steps in the order the scan relies on. For {"a":[1,2]} the first step gives { a : 1,2
// }, where braces, colon and comma are left as delimiters, and the scan then gives (a, 1) and (2,
// empty).
ReplyPairs ScanReply(std::u16string_view reply) { return ScanJsonPairs(PrepareReply(reply)); }

std::string Trace(std::u16string_view text) { return zyvo::Utf16ToUtf8(text); }

// Each quote or square bracket becomes exactly one blank, so blanking keeps the length: the five
// characters of [["]] come out as five blanks. Braces, colons and commas stay, because the scan
// splits at them.
TEST(PrepareReply, TrimsBothEndsThenBlanksQuotesAndBrackets) {
  struct Case {
    std::u16string text, prepared;
  };
  const Case cases[] = {
      {u"", u""},
      {u" \t\r\n\v\f ", u""},
      {u" {\"a\":[1,2]} \r\n", u"{ a : 1,2 }"},
      // Trimming comes first, so quotes at the ends leave spaces there.
      {u"\"x\"", u" x "},
      {u"[[\"]]", u"     "},
      {u"\ta  b\r\n", u"a  b"},
      // Only ASCII white space is trimmed.
      {u"\u00A0a\u3000", u"\u00A0a\u3000"},
      {u"\0 a \0"s, u"\0 a \0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c.text));
    EXPECT_EQ(PrepareReply(c.text), c.prepared);
  }
}

// The white space at both ends stays here, which shows that the trimming belongs to PrepareReply.
// Between a and b a quote, a blank and a bracket make three blanks.
TEST(PrepareReply, BlankingAloneKeepsWhiteSpace) {
  EXPECT_EQ(BlankQuotesAndBrackets(u"  \"a\" [b]\r\n"), u"   a   b \r\n");
}

// Colon, comma and braces all end a piece of text alike, and the pieces are taken in turn as key
// and value. Empty pieces are skipped where a key is due but kept as an empty value. In {a,b:c}
// the comma ends key a, the colon ends value b, and c is left as a key without a value. Text after
// the last delimiter is dropped, so a:b gives a with an empty value.
TEST(ScanJsonPairs, RepliesFlattenIntoPairsInOrder) {
  struct Case {
    const char* what;
    std::u16string reply;
    ReplyPairs pairs;
  };
  const Case cases[] = {
      {"empty text", u"", {}},
      {"empty object", u"{}", {}},
      {"only delimiters and white space", u" , : ,\n{ } ", {}},
      {"key followed by an object", u"{\"a\":{}}", {{u"a", u""}}},
      {"flat object", u"{\"token\":\"abc\",\"expires\":99,\"ssl\":false}",
       {{u"token", u"abc"}, {u"expires", u"99"}, {u"ssl", u"false"}}},
      // The rest of a cut value reads as a key without a value.
      {"value cut at a colon", u"{\"message\":\"Error: quota\"}", {{u"message", u"Error"}, {u"quota", u""}}},
      {"value cut at a comma", u"{\"message\":\"a, b\"}", {{u"message", u"a"}, {u"b", u""}}},
      {"error reply",
       u"{\"error\":{\"code\":400,\"message\":\"Unable to generate token.\","
       u"\"details\":[\"Invalid username or password.\"]}}",
       {{u"error", u""},
        {u"code", u"400"},
        {u"message", u"Unable to generate token."},
        {u"details", u"Invalid username or password."}}},
      {"pretty-printed with CRLF", u"{\r\n  \"token\" : \"abc\",\r\n  \"ssl\" : true\r\n}\r\n",
       {{u"token", u"abc"}, {u"ssl", u"true"}}},
      {"null and numbers as text", u"{\"n\":null,\"x\":-1.5e3}", {{u"n", u"null"}, {u"x", u"-1.5e3"}}},
      {"second array element reads as a key", u"{\"details\":[\"first\",\"second\"]}",
       {{u"details", u"first"}, {u"second", u""}}},
      {"array of objects", u"{\"groups\":[{\"id\":\"g1\"},{\"id\":\"g2\"}]}",
       {{u"groups", u""}, {u"id", u"g1"}, {u"id", u"g2"}}},
      {"inner spaces kept", u"{\"user name\":\"J  Doe\"}", {{u"user name", u"J  Doe"}}},
      {"a key ends at any delimiter", u"{a,b:c}", {{u"a", u"b"}, {u"c", u""}}},
      {"value without a delimiter after it", u"a:b", {{u"a", u""}}},
      {"no delimiter at all", u"just text", {}},
      {"text after the last delimiter", u"{\"a\":1} trailing", {{u"a", u"1"}}},
      {"unterminated string", u"{\"message\":\"abc", {{u"message", u""}}},
      {"escaped quotes", u"{\"m\":\"say \\\"hi\\\"\"}", {{u"m", u"say \\ hi\\"}}},
      {"escape before the closing brace", u"{\"m\":\"abc\\\"}", {{u"m", u"abc\\"}}},
      {"escape at the end", u"{\"m\":\"abc\\", {{u"m", u""}}},
      {"unicode escape stays text", u"{\"m\":\"a\\u003ab\"}", {{u"m", u"a\\u003ab"}}},
      {"NUL characters are text", u"{\"a\0b\":\"c\0d\",\0:1}"s, {{u"a\0b"s, u"c\0d"s}, {u"\0"s, u"1"}}},
      {"lone surrogates kept", u"{\"\xD800\":\"\xDFFF\"}", {{u"\xD800", u"\xDFFF"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ScanReply(c.reply), c.pairs);
  }
}

// Every level but the innermost has its value ended at once by the next opening brace, so it gives
// (a, empty); the innermost gives (a, 1). That makes 200000 pairs, one for each level. A scan that
// called itself for each level could run out of stack here.
TEST(ScanJsonPairs, DeepNestingFlattensWithoutLimit) {
  constexpr std::size_t kDepth = 200000;
  std::u16string reply;
  for (std::size_t i = 0; i < kDepth; ++i) reply += u"{\"a\":";
  reply += u"[[[[1]]]]";
  reply.append(kDepth, u'}');

  const ReplyPairs pairs = ScanReply(reply);
  ASSERT_EQ(pairs.size(), kDepth);
  EXPECT_EQ(pairs.front(), (ReplyPair{u"a", u""}));
  EXPECT_EQ(pairs.back(), (ReplyPair{u"a", u"1"}));
  // The lookup must pass over 199999 empty values with the same key to reach the last pair.
  EXPECT_EQ(FindReplyValue(pairs, u"A"), u"1");
}

// Key and value are 1048576 characters each, so a fixed buffer or a 16-bit length would cut them.
TEST(ScanJsonPairs, HugeKeysAndValuesComeOutWhole) {
  const std::u16string key(1 << 20, u'k'), value(1 << 20, u'v');
  EXPECT_EQ(ScanReply(u"{\"" + key + u"\":\"" + value + u"\"}"), (ReplyPairs{{key, value}}));
}

// A missing key and a key with an empty value both give empty text, so the result alone cannot
// tell them apart. The key is compared whole: neither the shorter "tok" nor "token " with a blank
// finds Token.
TEST(FindReplyValue, LastPairWithTheKeyInAnyAsciiCaseWins) {
  const ReplyPairs pairs = {{u"Token", u"abc"},       {u"message", u"first"}, {u"MESSAGE", u"second"},
                            {u"empty", u""},          {u"\u212Aey", u"kelvin"}, {u"\u017Fsl", u"long s"},
                            {u"\u0131d", u"dotless"}, {u"ключ", u"value"}};
  struct Case {
    std::u16string key, value;
  };
  const Case cases[] = {
      {u"token", u"abc"},
      {u"TOKEN", u"abc"},
      {u"message", u"second"},
      {u"Message", u"second"},
      {u"empty", u""},
      {u"missing", u""},
      {u"", u""},
      {u"tok", u""},
      {u"token ", u""},
      // Look-alikes that Unicode case folding would match are different keys.
      {u"key", u""},
      {u"ssl", u""},
      {u"id", u""},
      {u"ключ", u"value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c.key));
    EXPECT_EQ(FindReplyValue(pairs, c.key), c.value);
  }
  EXPECT_EQ(FindReplyValue({}, u"token"), u"");
}

// The key alone decides, whatever its value. A real error reply has an object after the key, which
// the scan turns into an empty value, so testing FindReplyValue for text would miss it.
TEST(IsErrorReply, AnErrorKeyInAnyCaseMakesAnErrorReply) {
  struct Case {
    const char* what;
    ReplyPairs pairs;
    bool error;
  };
  const Case cases[] = {
      {"no pairs", {}, false},
      {"error key", {{u"error", u""}}, true},
      {"upper case", {{u"id", u"1"}, {u"ERROR", u"x"}}, true},
      {"longer key", {{u"errors", u""}}, false},
      {"error as a value", {{u"message", u"error"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsErrorReply(c.pairs), c.error);
  }
}

class ReplyFile : public ::testing::Test {
 protected:
  // Each call replaces the same file, so a path from an earlier call then leads to the newer
  // bytes. The unnamed stream is closed before the path is returned, and the reader sees the whole
  // file.
  std::string Write(const std::string& bytes) {
    const std::string path = profile_.Path("tmp/reply.tmp");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  zyvo::testing::TempProfile profile_;
};

// Bytes C3 BC become the two characters U+00C3 and U+00BC, not one u-umlaut. So no byte sequence
// is invalid, and the text has as many characters as the file has bytes. An empty file gives empty
// text, which is not the same as no text.
TEST_F(ReplyFile, EveryByteBecomesOneCharacter) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"empty file", "", u""},
      {"UTF-8 is not decoded", "gr\xC3\xBC\xC3\x9F", u"gr\u00C3\u00BC\u00C3\u009F"},
      {"invalid UTF-8", "\xFF\xC0\x80\xED\xA0\x80", u"\u00FF\u00C0\u0080\u00ED\u00A0\u0080"},
      {"NUL bytes", "a\0b\0"s, u"a\0b\0"s},
      {"line ends kept", "a\r\nb\nc\r", u"a\r\nb\nc\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadReplyFile(Write(c.bytes)), c.text);
  }
}

// Long lines, then a mebibyte of arbitrary bytes, would show up a reader that works by lines,
// stops at a NUL or cuts at a buffer's end.
TEST_F(ReplyFile, LongLinesAndLargeFilesComeBackWhole) {
  std::string bytes = std::string(5000, 'x') + "\n" + std::string(1023, 'y') + "\r\n";
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(6);
  for (int i = 0; i < (1 << 20); ++i) bytes += static_cast<char>(random());

  const std::optional<std::u16string> text = ReadReplyFile(Write(bytes));
  ASSERT_TRUE(text.has_value());
  ASSERT_EQ(text->size(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Where char is signed, byte FF would be compared as -1 and never equal U+00FF without the
    // cast. ASSERT stops at the first difference instead of reporting up to a million.
    ASSERT_EQ((*text)[i], static_cast<unsigned char>(bytes[i])) << "at " << i;
  }
}

// The bound is inclusive: 40000 bytes pass a bound of 40000, while 39999 gives no text at all
// rather than a cut one. A bound of 0 still admits an empty file.
TEST_F(ReplyFile, FileOverTheBoundIsNoText) {
  const std::string path = Write(std::string(40000, 'z'));
  EXPECT_EQ(ReadReplyFile(path, 40000), std::u16string(40000, u'z'));
  EXPECT_EQ(ReadReplyFile(path, 39999), std::nullopt);
  EXPECT_EQ(ReadReplyFile(Write(""), 0), u"");
}

// On Linux a folder can be opened for reading and fails only when it is read, so a successful open
// is not enough to tell a file.
TEST_F(ReplyFile, MissingFileOrFolderIsNoText) {
  EXPECT_EQ(ReadReplyFile(profile_.Path("tmp/none.tmp")), std::nullopt);
  EXPECT_EQ(ReadReplyFile(profile_.Path("tmp")), std::nullopt);
}

// Takes the whole way from file to values. The line break before "details" must not end up in that
// key, or the lookup would miss it.
TEST_F(ReplyFile, SavedErrorReplyGivesItsMessageAndDetails) {
  const std::string path = Write(
      "{\"error\":{\"code\":400,\"message\":\"Unable to generate token.\",\r\n"
      "\"details\":[\"Invalid username or password.\"]}}\r\n");
  const std::optional<std::u16string> text = ReadReplyFile(path);
  ASSERT_TRUE(text.has_value());
  const ReplyPairs pairs = ScanJsonPairs(PrepareReply(*text));
  EXPECT_TRUE(IsErrorReply(pairs));
  EXPECT_EQ(FindReplyValue(pairs, u"message"), u"Unable to generate token.");
  EXPECT_EQ(FindReplyValue(pairs, u"details"), u"Invalid username or password.");
}

}  // namespace
}  // namespace mivora::net
