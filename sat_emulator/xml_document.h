#pragma once

// The emulator's view of an XML document: a small tree of elements that the sale and
// cancellation checks walk. Two readers fill it: libxml2 on Unix, XmlLite (part of Windows)
// in the DLL, so the emulator's logic is the same source on both.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace satemu {

struct XmlElement {
    std::string name;                                        // local name, no prefix
    std::vector<std::pair<std::string, std::string>> attributes; // in document order; no namespace declarations
    std::string text;                                        // character data directly inside (text and CDATA)
    std::vector<XmlElement> children;                        // child elements in document order
};

// The root element of a well-formed document (UTF-8), or null. No DTD, no network.
std::unique_ptr<XmlElement> parseXml(const std::string &xml);

// Why the sale data (layout 0.07) is outside its schema, in the reader's words; empty when it is
// within. libxml2 validates against the official schema; the Windows build checks the
// structure the schema requires (see sale_structure.cpp).
std::string saleSchemaError(const std::string &xml, const XmlElement &root);

} // namespace satemu
