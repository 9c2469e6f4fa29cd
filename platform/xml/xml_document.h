// The XML DOM: documents loaded from a file or a text, their nodes walked,
// selected with XPath, built element by element and saved. Texts are UTF-16,
// as the automation strings they come from and go to; paths are UTF-8.
//
// Loading keeps text nodes that hold only white space, so a document is seen
// with every node it has. Comments, processing instructions and the XML
// declaration are not part of the loaded tree.
//
// A Node is a light reference into its Document: valid while the document
// lives and is not loaded again. An empty Node (false) stands for "none";
// every operation on it gives an empty answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace zyvo::xml {

class ZYVO_INTERNAL Node {
 public:
  Node() = default;
  explicit operator bool() const { return node_ != nullptr; }

  // An element's tag name; empty for a text node.
  std::u16string Name() const;
  // A text node's text; empty for an element (an element has no value of
  // its own: its text is the value of its first child).
  std::u16string Value() const;
  Node FirstChild() const;
  Node NextSibling() const;
  // The first node that the XPath expression selects, searched from this
  // node; empty when none matches or the expression is not valid XPath.
  Node SelectSingleNode(const char* xpath) const;

  // Appends a new last child and returns it; empty when this is empty or
  // cannot hold children (a text node).
  Node AppendElement(std::u16string_view name);
  Node AppendText(std::u16string_view text);

 private:
  friend class Document;
  explicit Node(pugi::xml_node_struct* node) : node_(node) {}
  pugi::xml_node_struct* node_ = nullptr;
};

class ZYVO_INTERNAL Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Replace the document with the one read; false (and an empty document)
  // when it cannot be read, is longer than maxBytes or is not well-formed
  // XML. A file's encoding is found from its first bytes (UTF-8 unless marked
  // otherwise).
  bool LoadFile(const std::string& path, std::size_t maxBytes = SIZE_MAX);
  bool LoadText(std::u16string_view text);
  // Writes the document as UTF-8, without indentation or declaration;
  // false when the file cannot be written.
  bool Save(const std::string& path) const;

  // The root element; empty when the document has none.
  Node DocumentElement() const;
  // The document itself as a node: XPath from the top, appending the root.
  Node Top() const;

 private:
  std::unique_ptr<pugi::xml_document> document_;
};

}  // namespace zyvo::xml
