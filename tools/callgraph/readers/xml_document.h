// The generator's XML as libxml2 reads it: a document that frees itself, and the few questions
// the readers and writers of it ask of a node.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

namespace xml_document {

struct document_deleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using document = std::unique_ptr<xmlDoc, document_deleter>;

// The file read, without the network and quietly; null where it is no XML.
document parse(const std::string& path);

// An element named `name`.
bool named(const xmlNode* node, const char* name);

// An attribute's value, or its text content; "" where there is none.
std::string attribute(const xmlNode* node, const char* name);
std::string text_of(const xmlNode* node);

}  // namespace xml_document
