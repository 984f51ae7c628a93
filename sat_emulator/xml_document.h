#pragma once

// The emulator's view of an XML document: a small tree of elements that the sale and
// cancellation checks walk. Two readers fill it: libxml2 on Unix, XmlLite (part of Windows)
// in the DLL, so the emulator's logic is the same source on both.

#include <algorithm>
#include <cctype>
#include <initializer_list>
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

// Whether the text declares a document type. Such a document is refused before any reader sees
// it: its entities could expand to any size, or reach for files.
inline bool declaresDocumentType(const std::string &xml)
{
    static const std::string kDoctype = "<!doctype";
    return std::search(xml.begin(), xml.end(), kDoctype.begin(), kDoctype.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != xml.end();
}

// The root element of a well-formed document (UTF-8), or null; null too for a document that
// declares a document type. No DTD, no network.
std::unique_ptr<XmlElement> parseXml(const std::string &xml);

// Why the sale data (layout 0.07) is outside its schema, in the reader's words; empty when it is
// within. libxml2 validates against the official schema; the Windows build checks the
// structure the schema requires (see sale_structure.cpp).
std::string saleSchemaError(const std::string &xml, const XmlElement &root);

// Walking the tree.

inline const std::string &nameOf(const XmlElement *n) { return n->name; }

// The child elements, all of them or those of one name.
inline std::vector<const XmlElement *> elements(const XmlElement *parent, const char *name = nullptr)
{
    std::vector<const XmlElement *> out;
    if (!parent)
        return out;
    for (const XmlElement &c : parent->children)
        if (!name || c.name == name)
            out.push_back(&c);
    return out;
}

// The first child element of a name, or null (also when there is no parent).
inline const XmlElement *child(const XmlElement *parent, const char *name)
{
    const auto list = elements(parent, name);
    return list.empty() ? nullptr : list.front();
}

inline const XmlElement *child(const XmlElement &parent, const char *name) { return child(&parent, name); }

// The character data of an element and everything inside it.
inline std::string textOf(const XmlElement *n)
{
    if (!n)
        return {};
    std::string s = n->text;
    for (const XmlElement &c : n->children)
        s += textOf(&c);
    return s;
}

// The text of the element at a path of names below n; empty when there is none.
inline std::string textAt(const XmlElement *n, std::initializer_list<const char *> path)
{
    for (const char *name : path) {
        n = child(n, name);
        if (!n)
            return {};
    }
    return textOf(n);
}

inline std::string attr(const XmlElement *n, const char *name)
{
    for (const auto &[k, v] : n->attributes)
        if (k == name)
            return v;
    return {};
}

} // namespace satemu
