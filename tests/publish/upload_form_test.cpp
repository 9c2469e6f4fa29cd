// The form an upload sends, as the emulator received it: one whole body byte
// for byte against a fixture written from the form's tables, then the fields
// that vary with the kind, the names, the extent and the thumbnail.
#include <clocale>
#include <cstdio>
#include <regex>

#include "publish_fixture.h"

namespace mivora::publish::testing {
namespace {

// The request's body with its boundary written as {BOUNDARY}.
std::string WithBoundaryPlaceholder(const zyvo::portal::RecordedRequest& request) {
  std::smatch match;
  // The match keeps iterators into this string, so it has to be a named variable that lives as
  // long as the match does.
  const std::string type = request.Header("Content-Type");
  // A header that does not match is recorded as a failure but does not stop the function, so the
  // code below must cope with an empty match.
  EXPECT_TRUE(
      std::regex_match(type, match, std::regex("multipart/form-data; Charset=UTF-8; boundary=(\\{[-0-9A-F]+\\})")))
      << type;
  std::string body = request.body;
  // With no match the boundary is empty, and searching for an empty string would succeed at each
  // step without end; the first condition prevents that. The search resumes at the replaced spot,
  // which is harmless because {BOUNDARY} has letters that the pattern does not allow in a
  // boundary.
  for (std::size_t at = 0; !match[1].str().empty() && (at = body.find(match[1].str(), at)) != std::string::npos;)
    body.replace(at, match[1].length(), "{BOUNDARY}");
  return body;
}

// The value of one field of the recorded form ("" when it is not there).
std::string FieldOf(const std::string& body, const std::string& name) {
  // The blank line must follow the name directly, so a part that carries a file name or a content
  // type is not found by this search.
  const std::string header = "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
  const std::size_t at = body.find(header);
  // A missing field gives "<absent>", which keeps it apart from a field sent with an empty value,
  // such as typeKeywords for kind 2.
  if (at == std::string::npos) return "<absent>";
  const std::size_t start = at + header.size();
  // The value runs up to the next line that starts with two dashes, so a value holding such a line
  // itself would be cut there.
  return body.substr(start, body.find("\r\n--", start) - start);
}

// A locale whose decimal separator is a comma, made for the test, for the
// whole process while it lives.
class CommaDecimalLocale {
 public:
  explicit CommaDecimalLocale(zyvo::testing::TempProfile& profile) {
    const std::string folder = profile.Path("locales");
    std::filesystem::create_directories(folder);
    const auto made = zyvo::testing::RunProgram("localedef", {"-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    // glibc looks in LOCPATH for locale data, so this must come before setlocale.
    profile.Set("LOCPATH", folder);
    // setlocale gives null when the locale cannot be loaded. The result is kept for ok(), because
    // a constructor cannot use ASSERT to end the test.
    ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // "C" is the locale a program starts in, so later tests get decimal points again.
  ~CommaDecimalLocale() { std::setlocale(LC_ALL, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

class UploadFormTest : public PublishFixture {};

TEST_F(UploadFormTest, WholeBodyIsTheFormByteForByteUnderACommaDecimalLocale) {
  CommaDecimalLocale german(profile);
  ASSERT_TRUE(german.ok());
  char decimal[16];
  std::snprintf(decimal, sizeof decimal, "%.1f", 0.5);
  ASSERT_STREQ(decimal, "0,5") << "the locale must really write a comma";

  UploadArgs a;
  // The name is split after \x9F because a hex escape would take the following e as one more
  // digit. The contents include a line that starts with two dashes, to show that file bytes
  // resembling a boundary pass through unchanged.
  a.file = WriteFile("Stra\xC3\x9F" "e \"Nord\" 2.lpk", std::string("PK\x03\x04 the package\r\n--not a boundary\r\n"));
  a.thumbnail = WriteFile("thumb.png", "\x89PNG thumbnail");
  a.kind = zyvoNubisUploadTypeLayerPackage;
  // The four texts hold line breaks, so the fixture also fixes what becomes of them in the form.
  a.summary = "Roads\r\nand rivers";
  a.description = "All roads\r\nof the region";
  a.credits = "Survey\r\nOffice";
  a.tags = "roads,\r\nrivers";
  // The fraction in 90.5 makes the locale matter: a number written with the process's locale would
  // carry a comma.
  a.xMin = -180, a.yMin = -90, a.xMax = 180, a.yMax = 90.5;
  const UploadAnswer answer = Upload(a);
  ASSERT_EQ(answer.hr, S_OK) << answer.message;
  // A null second argument asks for the current locale without changing it.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "de_DE.UTF-8")
      << "the process's locale is left as it was";

  const auto posts = AddItemRequests();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(WithBoundaryPlaceholder(posts[0]), Contents(PUBLISH_FIXTURES "/item_upload_body.bin"));
  EXPECT_EQ(posts[0].Header("Content-Length"), std::to_string(posts[0].bodySize));
  EXPECT_EQ(posts[0].Header("User-Agent"), "Mivora Corvel Uploader");

  const auto items = publishing().Items("demo");
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(answer.itemId, items.back().id);
  EXPECT_EQ(answer.message, "");
  // The line break typed between the two tags is not part of either tag the portal stored.
  EXPECT_EQ(items.back().tags, (std::vector<std::string>{"roads", "rivers"}));
}

TEST_F(UploadFormTest, TypeAndKeywordsFollowTheKindAlone) {
  struct Case {
    int kind;
    std::string type, keywords;
  };
  // The numbers 8 and -1 have no type in this table; they are sent with both fields empty rather
  // than stopped by the library.
  const Case cases[] = {
      {0, "Layer", "Data,Layer,Plotra,Sphyra,Mivora Voyel,lyr"},
      {1, "Layer Package", "Data,Layer Package,Plotra,Sphyra,Mivora Voyel,lpk"},
      {2, "Map", ""},
      {3, "Map Package", "Map, 2D, Map Package, Plotra"},
      {4, "Voyel Map", "Map,Voyel Map,Voyel Document,2D,3D,Mivora Voyel,nmf"},
      {5, "Voyel Layer", "Data,Layer,Mivora Voyel"},
      {6, "Voyel Add In", "Mivora Voyel"},
      {7, "Toolbox Package", "Toolbox, Geoprocessing"},
      {8, "", ""},
      {-1, "", ""},
  };
  // A layer package sent as every kind: its extension plays no part.
  const std::string file = WriteFile("kinds.lpk", "bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Without this, the posts of earlier kinds would still be counted below.
    portal().ClearRequests();
    UploadArgs a;
    a.file = file;
    a.kind = static_cast<zyvoNubisUploadType>(c.kind);
    // The same file goes out for each kind, so its name is already taken from the second pass on.
    a.overwrite = true;
    const UploadAnswer answer = Upload(a);
    const auto posts = AddItemRequests();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(FieldOf(posts[0].body, "type"), c.type);
    EXPECT_EQ(FieldOf(posts[0].body, "typeKeywords"), c.keywords) << "sent even when empty";
    if (c.type.empty()) {
      // Nothing stops such an upload but the portal, which refuses an empty type.
      EXPECT_EQ(answer.hr, E_FAIL);
      EXPECT_EQ(answer.message, "Item type not valid.");
    } else {
      EXPECT_EQ(answer.hr, S_OK) << answer.message;
    }
  }
}

TEST_F(UploadFormTest, NamesComeFromTheFilesPath) {
  struct Case {
    std::string file, name, title, fileName;
  };
  // The title is the file name without its last extension, so "archive.tar.gz" keeps ".tar". The
  // name is the title with each space turned into one underscore: "two  spaces .mpk" gives
  // "two__spaces_", with two underscores in the middle and one for the trailing space. Quotes and
  // umlauts stay as they are.
  const Case cases[] = {
      {"My Layer.lpk", "My_Layer", "My Layer", "My Layer.lpk"},
      {"two  spaces .mpk", "two__spaces_", "two  spaces ", "two  spaces .mpk"},
      {"archive.tar.gz", "archive.tar", "archive.tar", "archive.tar.gz"},
      {"no extension", "no_extension", "no extension", "no extension"},
      {"Übersicht 'Süd'.lyr", "Übersicht_'Süd'", "Übersicht 'Süd'", "Übersicht 'Süd'.lyr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UploadArgs a;
    a.file = WriteFile(c.file, "named");
    a.overwrite = true;
    ASSERT_EQ(Upload(a).hr, S_OK);
    const zyvo::portal::PortalItem item = publishing().Items("demo").back();
    EXPECT_EQ(item.name, c.name);
    EXPECT_EQ(item.title, c.title);
    EXPECT_EQ(item.fileName, c.fileName);
    // The contents "named" are five bytes.
    EXPECT_EQ(item.fileBytes, 5u);
  }
}

TEST_F(UploadFormTest, ExtentOfZerosIsEmptyAndAMissingThumbnailIsNoPart) {
  struct Case {
    std::string name;
    double extent[4];
    std::string thumbnail;
    std::string sentExtent;
  };
  // A folder exists but is no file, so as a thumbnail it must be treated like a missing one.
  const std::string folder = TempPath("");
  // The extent is left empty when all four numbers equal zero, and -0.0 equals zero. The test is
  // on the numbers and not on their text: 1e-7 is not zero, so the extent is sent although six
  // decimals show it as 0.000000.
  const Case cases[] = {
      {"four zeros", {0, 0, 0, 0}, TempPath("absent.png"), ""},
      {"negative zero too", {-0.0, 0, 0, 0}, "", ""},
      {"one value", {0, 0, 0, 1e-7}, folder, "0.000000, 0.000000, 0.000000, 0.000000"},
      {"large values", {-2.5e7, 1, 123456789.125, 2}, TempPath("absent.png"),
       "-25000000.000000, 1.000000, 123456789.125000, 2.000000"},
  };
  const std::string file = WriteFile("extent.lpk", "extent bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal().ClearRequests();
    UploadArgs a;
    a.file = file;
    a.thumbnail = c.thumbnail;
    // The order is west, south, east, north as the form lists them: xMin, yMin, xMax, yMax.
    a.xMin = c.extent[0], a.yMin = c.extent[1], a.xMax = c.extent[2], a.yMax = c.extent[3];
    a.overwrite = true;
    ASSERT_EQ(Upload(a).hr, S_OK);
    const auto posts = AddItemRequests();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(FieldOf(posts[0].body, "extent"), c.sentExtent);
    EXPECT_EQ(posts[0].body.find("name=\"thumbnail\""), std::string::npos);
    EXPECT_EQ(posts[0].Header("Content-Length"), std::to_string(posts[0].body.size()))
        << "the declared length counts no thumbnail";
    EXPECT_EQ(publishing().Items("demo").back().thumbnailBytes, 0u);
  }
}

TEST_F(UploadFormTest, AnExistingNameNeedsOverwrite) {
  const std::string file = WriteFile("Twice.lpk", "first");
  UploadArgs a;
  a.file = file;
  const UploadAnswer first = Upload(a);
  ASSERT_EQ(first.hr, S_OK) << first.message;
  // Writing under the same name replaces the contents, so a.file still names the right file for
  // both later uploads.
  WriteFile("Twice.lpk", "second, longer");
  const UploadAnswer refused = Upload(a);
  EXPECT_EQ(refused.hr, E_FAIL);
  EXPECT_EQ(refused.message, "Item 'Twice' already exists.");
  EXPECT_EQ(refused.itemId, "");
  // Requests are not cleared in this test, so back() picks the latest post.
  EXPECT_EQ(FieldOf(AddItemRequests().back().body, "overwrite"), "false");

  a.overwrite = true;
  const UploadAnswer replaced = Upload(a);
  EXPECT_EQ(replaced.hr, S_OK);
  // Overwriting keeps the item's identifier; the new size of 14 bytes, from "second, longer",
  // shows that the contents did change.
  EXPECT_EQ(replaced.itemId, first.itemId);
  EXPECT_EQ(FieldOf(AddItemRequests().back().body, "overwrite"), "true");
  EXPECT_EQ(publishing().Items("demo").back().fileBytes, 14u);
}

}  // namespace
}  // namespace mivora::publish::testing
