/*
 * Builds the text of a multipart upload body as byte strings, to be sent around the raw file
 * contents: head part, item bytes, optionally thumbnail part and its bytes, then tail part. Each
 * part opens with the CR LF that ends whatever came before it, so file bytes need no terminator of
 * their own, and this order must be kept. The item's path supplies the name, title and file name
 * fields.
 */
#include "publish/item_form.h"

#include <algorithm>
#include <charconv>

#include "publish/item_types.h"
#include "runtime/utf.h"

namespace mivora::publish {
namespace {

// The "url" field of every item names the portal's placeholder service.
constexpr char kPlaceholderServiceUrl[] = "http://<MyServerName>/Mivora/rest/services/<MyServiceName>/MapServer";

std::string Utf8(std::u16string_view text) { return zyvo::Utf16ToUtf8(text); }

std::string Delimiter(std::u16string_view boundary) { return "--" + Utf8(boundary); }

// CR LF, the delimiter, CR LF and the start of a part's Content-Disposition.
std::string PartStart(std::u16string_view boundary) {
  // Stops inside the open quote of the name attribute; the caller adds the name and closes the
  // quote.
  return "\r\n" + Delimiter(boundary) + "\r\nContent-Disposition: form-data; name=\"";
}

std::string Field(std::u16string_view boundary, const char* name, const std::string& value) {
  return PartStart(boundary) + name + "\"\r\n\r\n" + value;
}

// Each CR LF pair as "<br>", so that multi-line texts arrive as one line.
std::string LineBreaksAsHtml(std::u16string_view text) {
  std::u16string joined;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the pair is replaced, so a lone CR or LF stays: "a\r\nb" becomes "a<br>b".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      joined += u"<br>";
      ++i;
    } else {
      joined += text[i];
    }
  }
  return Utf8(joined);
}

// The "%lf" form (fixed, six decimals) without the C locale's decimal point.
std::string FixedSixDecimals(double value) {
  char text[400];  // the largest double has 309 digits before the point
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  // to_chars writes no terminating null, so the string is cut at end.ptr.
  return std::string(text, end.ptr);
}

}  // namespace

FileNames FileNamesOf(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  const std::u16string_view last = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind(u'.');
  FileNames names;
  // Without a dot, npos makes substr keep the whole component. "Data.v2.lpk" splits into "Data.v2"
  // and ".lpk".
  names.baseName = std::u16string(last.substr(0, dot));
  names.extension = dot == std::u16string_view::npos ? u"" : std::u16string(last.substr(dot));
  names.name = names.baseName;
  std::replace(names.name.begin(), names.name.end(), u' ', u'_');
  names.fileName = names.baseName + names.extension;
  return names;
}

std::string ExtentText(double xMin, double yMin, double xMax, double yMax) {
  // One nonzero value is enough for all four to be written.
  if (xMin == 0.0 && yMin == 0.0 && xMax == 0.0 && yMax == 0.0) return "";
  return FixedSixDecimals(xMin) + ", " + FixedSixDecimals(yMin) + ", " + FixedSixDecimals(xMax) + ", " +
         FixedSixDecimals(yMax);
}

std::string HeadPart(const ItemUploadForm& form, std::u16string_view boundary) {
  const FileNames names = FileNamesOf(form.filePath);
  const ItemType type = ItemTypeOf(form.kind);
  // The last header ends with an empty line, so the item's bytes must follow directly.
  return Field(boundary, "name", Utf8(names.name)) + Field(boundary, "type", Utf8(type.type)) +
         Field(boundary, "typeKeywords", Utf8(type.keywords)) +
         Field(boundary, "description", LineBreaksAsHtml(form.description)) +
         Field(boundary, "snippet", LineBreaksAsHtml(form.summary)) +
         Field(boundary, "extent", ExtentText(form.xMin, form.yMin, form.xMax, form.yMax)) +
         Field(boundary, "accessInformation", LineBreaksAsHtml(form.credits)) +
         Field(boundary, "spatialReference", "") + Field(boundary, "overwrite", form.overwrite ? "true" : "false") +
         Field(boundary, "loadFrom", "on") + Field(boundary, "MAX_FILE_SIZE", "500000") + PartStart(boundary) +
         "file\"; filename=\"" + Utf8(names.fileName) + "\"\r\nContent-Type: application/x-zip-compressed\r\n\r\n";
}

std::string ThumbnailPart(std::u16string_view thumbnailPath, std::u16string_view boundary) {
  const FileNames names = FileNamesOf(thumbnailPath);
  // The dot is skipped only when there is an extension, since substr(1) on an empty view throws.
  // The view points into names, which must stay alive until the return.
  const std::u16string_view type = std::u16string_view(names.extension).substr(names.extension.empty() ? 0 : 1);
  return PartStart(boundary) + "thumbnail\"; filename=\"" + Utf8(names.fileName) + "\"\r\nContent-Type: image/" +
         Utf8(type) + "\r\n\r\n";
}

std::string TailPart(const ItemUploadForm& form, std::u16string_view boundary) {
  // The title keeps the spaces that the name field has as underscores. The trailing "--" marks the
  // final delimiter, so no part may follow.
  return Field(boundary, "url", kPlaceholderServiceUrl) +
         Field(boundary, "title", Utf8(FileNamesOf(form.filePath).baseName)) +
         Field(boundary, "tags", Utf8(form.tags)) + "\r\n" + Delimiter(boundary) + "--\r\n";
}

}  // namespace mivora::publish
