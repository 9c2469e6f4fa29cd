/*
 * Answers four portal addresses, for adding an item, sharing it, listing tags and describing a
 * user, with JSON replies. AddPublishingService registers a handler for each; every handler first
 * lets Authorised match the token to the user in the address, and then works on the items the
 * service holds. An added item's form is read as a stream: MultipartStream cuts it into parts and
 * ItemFormParts collects field values and file sizes, so file contents are never held whole.
 */
#include "portal/publishing_service.h"

#include <httplib.h>

#include <cstdio>
#include <map>
#include <optional>

#include "portal/multipart_stream.h"

namespace zyvo::portal {
namespace {

constexpr std::size_t kFieldLimit = 1 << 20;
constexpr char kOrganization[] = "Mivora Online emulator";

// A JSON string: quotes, backslashes and control characters escaped.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Room for the backslash, the u, four digits and the closing null, 7 bytes in all; a tab
      // comes out with the digits 0009. The cast in the condition keeps UTF-8 bytes, negative
      // where char is signed, out of this branch.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

void Reply(httplib::Response& res, const std::string& json) { res.set_content(json, "application/json"); }

// The code goes into the JSON body only; res.status is left as it is.
void ReplyError(httplib::Response& res, int code, const std::string& message) {
  Reply(res, "{\"error\" : {\"code\" : " + std::to_string(code) + ", \"message\" : " + Quoted(message) +
                 ", \"details\" : []}}");
}

// The comma-separated entries of a text, trimmed, empty ones left out.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // start may equal the size, for the empty entry after a final comma, and passes it after the
  // last entry, which ends the loop. The text "a, b,," gives a and b.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    // For an entry of blanks alone the search gives npos, so all of it is erased; the next line
    // then erases from npos + 1, which is 0.
    entry.erase(0, entry.find_first_not_of(" \t\r\n"));
    entry.erase(entry.find_last_not_of(" \t\r\n") + 1);
    if (!entry.empty()) entries.push_back(std::move(entry));
    start = end + 1;
  }
  return entries;
}

// The request's token must be valid and the address's user its owner;
// otherwise the error reply is made and false returned.
bool Authorised(const TokenCheck& tokens, const httplib::Request& req, httplib::Response& res) {
  // Handlers call this before they read a body, so the token for addItem has to come in the
  // address.
  const std::optional<std::string> owner =
      tokens.UserOf(req.has_param("token") ? req.get_param_value("token") : "", req.get_header_value("Referer"));
  if (!owner) {
    ReplyError(res, 498, "Invalid token.");
    return false;
  }
  if (*owner != req.matches[1].str()) {
    ReplyError(res, 403, "You do not have permissions to access this resource or perform this operation.");
    return false;
  }
  return true;
}

// The parts of an item's form as they stream in: the fields' values, the
// files' names and sizes.
class ItemFormParts final : public PartReceiver {
 public:
  void Begin(const PartHeaders& headers) override {
    part_ = headers;
    value_.clear();
    bytes_ = 0;
  }
  void Data(std::string_view bytes) override {
    bytes_ += bytes.size();
    if (IsFile()) return;
    if (value_.size() + bytes.size() > kFieldLimit) {
      // The flag stays set, and AddItem stops reading when it sees it. The limit is checked before
      // appending: with 1048570 bytes held, 10 more would pass 1048576 and are dropped.
      tooLong = true;
      return;
    }
    value_.append(bytes);
  }
  void End() override {
    // hasFileName makes a part a file, whatever its name; a file under a name other than these two
    // is dropped.
    if (IsFile() && part_.name == "file") {
      item.fileName = part_.fileName;
      item.fileBytes = bytes_;
      hasFile = true;
    } else if (IsFile() && part_.name == "thumbnail") {
      item.thumbnailName = part_.fileName;
      item.thumbnailBytes = bytes_;
    } else if (!IsFile()) {
      // A field sent twice keeps its last value.
      fields[part_.name] = value_;
    }
  }

  PortalItem item;
  std::map<std::string, std::string> fields;
  bool hasFile = false;
  bool tooLong = false;

 private:
  bool IsFile() const { return part_.hasFileName; }

  PartHeaders part_;
  std::string value_;
  std::uint64_t bytes_ = 0;
};

void AddItem(PublishingService& service, const TokenCheck& tokens, const httplib::Request& req, BodyStream& body,
             httplib::Response& res) {
  if (!Authorised(tokens, req, res)) return;
  const std::string boundary = BoundaryOf(req.get_header_value("Content-Type"));
  ItemFormParts form;
  MultipartStream parts(boundary, form);
  std::uint64_t received = 0;
  // A piece is counted before it is judged, so that an empty body can be told from one of the
  // wrong type. Without a boundary the first piece ends the reading, before Feed is called.
  const bool whole = body.Read([&](std::string_view piece) {
    received += piece.size();
    return !boundary.empty() && parts.Feed(piece) && !form.tooLong;
  });
  if (received == 0) return ReplyError(res, 400, "Nothing to add.");
  if (boundary.empty()) return ReplyError(res, 400, "The item must be sent as multipart/form-data.");
  // A body can arrive whole and still lack its closing delimiter, so both are checked. A field
  // that was too long ends here as well, since the reader answered false.
  if (!whole || !parts.Complete()) return ReplyError(res, 400, "Invalid multipart body.");
  if (!form.hasFile) return ReplyError(res, 400, "No file was sent.");

  PortalItem item = std::move(form.item);
  // operator[] makes an empty value for a field that was not sent, so missing and empty fields are
  // the same from here on.
  const auto field = [&form](const char* name) { return form.fields[name]; };
  item.name = field("name");
  item.title = field("title");
  item.type = field("type");
  item.typeKeywords = field("typeKeywords");
  item.description = field("description");
  item.snippet = field("snippet");
  item.extent = field("extent");
  item.accessInformation = field("accessInformation");
  item.spatialReference = field("spatialReference");
  item.loadFrom = field("loadFrom");
  item.maxFileSize = field("MAX_FILE_SIZE");
  item.url = field("url");
  item.tags = SplitAtCommas(field("tags"));
  if (item.type.empty()) return ReplyError(res, 400, "Item type not valid.");
  const std::string name = item.name;
  const std::optional<std::string> id =
      service.items().Add(req.matches[1].str(), std::move(item), field("overwrite") == "true");
  if (!id) return ReplyError(res, 409, "Item '" + name + "' already exists.");
  Reply(res, "{\"success\" : true, \"id\" : " + Quoted(*id) + "}");
}

void ShareItem(PublishingService& service, const TokenCheck& tokens, const httplib::Request& req,
               httplib::Response& res) {
  if (!Authorised(tokens, req, res)) return;
  const std::string id = req.matches[2].str();
  // A parameter that was not sent reads as empty: without "everyone" the item stops being shared
  // with everyone, and without "groups" none are added.
  const std::optional<std::vector<std::string>> notShared =
      service.items().Share(req.matches[1].str(), id, req.get_param_value("everyone") == "true",
                            SplitAtCommas(req.get_param_value("groups")), service.groups());
  if (!notShared) return ReplyError(res, 400, "Item does not exist or is inaccessible.");
  std::string list;
  for (const std::string& group : *notShared) list += (list.empty() ? "" : ", ") + Quoted(group);
  Reply(res, "{\"notSharedWith\" : [" + list + "], \"itemId\" : " + Quoted(id) + "}");
}

void UserTags(PublishingService& service, const TokenCheck& tokens, const httplib::Request& req,
              httplib::Response& res) {
  if (!Authorised(tokens, req, res)) return;
  std::string list;
  // Two tags come out as {"tag" : "a", "count" : 1}, {"tag" : "b", "count" : 2}; the separator
  // goes before every entry but the first.
  for (const auto& [tag, count] : service.items().Tags(req.matches[1].str()))
    list += (list.empty() ? "" : ", ") + std::string("{\"tag\" : ") + Quoted(tag) +
            ", \"count\" : " + std::to_string(count) + "}";
  Reply(res, "{\"tags\" : [" + list + "]}");
}

void User(PublishingService& service, const TokenCheck& tokens, const httplib::Request& req,
          httplib::Response& res) {
  if (!Authorised(tokens, req, res)) return;
  const std::string user = req.matches[1].str();
  std::string groups;
  for (const PortalGroup& group : service.groups())
    groups += (groups.empty() ? "" : ", ") + std::string("{\"id\" : ") + Quoted(group.id) +
              ",\"title\" : " + Quoted(group.title) + ",\"isOrganization\" : false}";
  // Usage is summed from the user's items at this moment; the groups are the service's own, the
  // same for every user.
  Reply(res, "{\"username\" : " + Quoted(user) + ", \"storageUsage\" : " +
                 std::to_string(service.items().Usage(user)) + ",\"storageQuota\" : " +
                 std::to_string(service.storageQuota()) + ",\"organization\" : " + Quoted(kOrganization) +
                 ", \"groups\" : [" + groups + "]}");
}

}  // namespace

PublishingService::PublishingService(PublishingOptions options)
    : groups_(std::move(options.groups)), storageQuota_(options.storageQuota) {}

std::shared_ptr<PublishingService> AddPublishingService(PortalEmulator& portal,
                                                        std::shared_ptr<const TokenCheck> tokens,
                                                        PublishingOptions options) {
  // The handlers share ownership of the service and the token check, so both last as long as the
  // portal keeps the handlers, even if the caller drops the returned pointer.
  auto service = std::make_shared<PublishingService>(std::move(options));
  portal.AddStreamingService(
      "POST", "/sharing/content/users/([^/]+)/addItem",
      [service, tokens](const httplib::Request& req, BodyStream& body, httplib::Response& res) {
        AddItem(*service, *tokens, req, body, res);
      });
  // For /sharing/content/users/ann/items/42/share, group 1 is ann and group 2 is 42; [^/]+ keeps
  // each within one path segment.
  portal.AddService("POST", "/sharing/content/users/([^/]+)/items/([^/]+)/share",
                    [service, tokens](const httplib::Request& req, httplib::Response& res) {
                      ShareItem(*service, *tokens, req, res);
                    });
  portal.AddService("GET", "/sharing/community/users/([^/]+)/tags",
                    [service, tokens](const httplib::Request& req, httplib::Response& res) {
                      UserTags(*service, *tokens, req, res);
                    });
  portal.AddService("GET", "/sharing/community/users/([^/]+)/",
                    [service, tokens](const httplib::Request& req, httplib::Response& res) {
                      User(*service, *tokens, req, res);
                    });
  return service;
}

}  // namespace zyvo::portal
