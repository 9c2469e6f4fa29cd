/*
 * Wraps pugixml so that callers see only Node and Document and UTF-16 text. A Node stores
 * pugixml's bare internal pointer; each method turns it into an xml_node through Wrap, works on
 * that and stores the resulting pointer in a new Node. Names and values are converted to and from
 * UTF-8 on the way.
 */
#include "xml/xml_document.h"

#include <pugixml.hpp>

#include "files/path_tests.h"
#include "runtime/utf.h"

namespace zyvo::xml {
namespace {

// White-space-only text is kept; comments and declarations are not read.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// A null pointer makes a null xml_node, whose methods return empty strings and null nodes, so most
// callers need no test.
pugi::xml_node Wrap(pugi::xml_node_struct* node) { return pugi::xml_node(node); }

}  // namespace

std::u16string Node::Name() const { return Utf8ToUtf16(Wrap(node_).name()); }

std::u16string Node::Value() const { return Utf8ToUtf16(Wrap(node_).value()); }

Node Node::FirstChild() const { return Node(Wrap(node_).first_child().internal_object()); }

Node Node::NextSibling() const { return Node(Wrap(node_).next_sibling().internal_object()); }

Node Node::SelectSingleNode(const char* xpath) const {
  if (!node_) return Node();
  try {
    // An expression that selects an attribute, such as "@id", also gives an empty Node, because
    // node() is null for attributes.
    return Node(Wrap(node_).select_node(xpath).node().internal_object());
  } catch (const pugi::xpath_exception&) {
    return Node();
  }
}

Node Node::AppendElement(std::u16string_view name) {
  pugi::xml_node child = Wrap(node_).append_child(pugi::node_element);
  // append_child returns a null node when the parent cannot take children.
  if (child) child.set_name(Utf16ToUtf8(name).c_str());
  return Node(child.internal_object());
}

Node Node::AppendText(std::u16string_view text) {
  pugi::xml_node child = Wrap(node_).append_child(pugi::node_pcdata);
  if (child) child.set_value(Utf16ToUtf8(text).c_str());
  return Node(child.internal_object());
}

Document::Document() : document_(std::make_unique<pugi::xml_document>()) {}
// Defined here, where pugi::xml_document is a complete type, as the unique_ptr needs it to delete
// the document.
Document::~Document() = default;

bool Document::LoadFile(const std::string& path, std::size_t maxBytes) {
  const std::optional<std::string> bytes = files::ReadWholeFile(path, maxBytes);
  if (!bytes) {
    // load_buffer is not reached on this path, so the earlier content has to be cleared here.
    document_->reset();
    return false;
  }
  return static_cast<bool>(document_->load_buffer(bytes->data(), bytes->size(), kParseOptions));
}

bool Document::LoadText(std::u16string_view text) {
  const std::string utf8 = Utf16ToUtf8(text);
  // load_buffer copies its input, so utf8 may go at the return. The encoding is named because the
  // text has just been converted, whatever its declaration says.
  return static_cast<bool>(document_->load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8));
}

bool Document::Save(const std::string& path) const {
  // Indentation would come back as extra text nodes, since loading keeps white space.
  return document_->save_file(path.c_str(), "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

Node Document::DocumentElement() const { return Node(document_->document_element().internal_object()); }

Node Document::Top() const { return Node(document_->internal_object()); }

}  // namespace zyvo::xml
