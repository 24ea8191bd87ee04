/*
 * Opens XML files through libxml2 and answers the readers' questions about a node, handing values
 * back as strings of their own.
 */
#include "readers/xml_document.h"

#include <mutex>

namespace xml_document {

document parse(const std::string& path) {
  // Documents may be read on several threads; the library is made ready once, first.
  static std::once_flag ready;
  std::call_once(ready, xmlInitParser);
  return document(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

bool named(const xmlNode* node, const char* name) {
  // libxml2 names its text nodes "text", so the name alone could match a node that is no element.
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  // The library returns an allocated copy that the caller must free, here once the string has its
  // own.
  xmlFree(value);
  return text;
}

std::string text_of(const xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

}  // namespace xml_document
