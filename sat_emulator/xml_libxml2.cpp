// libxml2 reader of the emulator (Unix): the tree of xml_document.h and validation of the sale
// data against the official schema it embeds.

#include "xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

extern const char *const kSaleSchema0007; // the official sale-data schema, layout 0.07
extern const unsigned long kSaleSchema0007Size;

namespace satemu {

namespace {

struct DocDeleter {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

Doc read(const std::string &xml)
{
    // The parser prints no messages and fetches nothing from the network. Text that is not well
    // formed gives a null Doc, which callers must test; "dados.xml" is merely a label for the
    // document.
    return Doc(xmlReadMemory(xml.data(), int(xml.size()), "dados.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// Takes over a string libxml2 allocated: copies it, then frees it. Null becomes an empty string.
std::string owned(xmlChar *c)
{
    std::string s = c ? reinterpret_cast<const char *>(c) : "";
    xmlFree(c);
    return s;
}

void convert(const xmlNode *n, XmlElement &out)
{
    out.name = reinterpret_cast<const char *>(n->name);
    // libxml2 keeps namespace declarations apart from the properties list, so they stay out of the
    // attributes without a filter.
    for (const xmlAttr *a = n->properties; a; a = a->next)
        out.attributes.emplace_back(reinterpret_cast<const char *>(a->name),
                                    owned(xmlGetProp(n, a->name)));
    for (const xmlNode *c = n->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            out.children.emplace_back();
            // The reference to the new child is used only during this call, before a further
            // emplace_back can move the vector's elements. Comments and processing instructions
            // match neither branch and are dropped.
            convert(c, out.children.back());
        } else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            out.text += owned(xmlNodeGetContent(c));
        }
    }
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Receives each validation error through ctx but keeps only the first message. libxml2 ends its
// messages with a newline, which trim removes.
void collectError(void *ctx, const xmlError *error)
{
    auto *first = static_cast<std::string *>(ctx);
    if (first->empty() && error && error->message)
        *first = trim(error->message);
}

} // namespace

std::unique_ptr<XmlElement> parseXml(const std::string &xml)
{
    if (declaresDocumentType(xml))
        return nullptr;
    const Doc doc = read(xml);
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root)
        return nullptr;
    auto out = std::make_unique<XmlElement>();
    // The tree is a full copy, so it outlives doc, which is freed on return.
    convert(root, *out);
    return out;
}

std::string saleSchemaError(const std::string &xml, const XmlElement &)
{
    // The schema is parsed on the first call and kept for the life of the process. A failed parse
    // is kept too, and every later call then reports the schema as unavailable.
    static xmlSchema *schema = [] {
        xmlSchemaParserCtxt *pc = xmlSchemaNewMemParserCtxt(kSaleSchema0007, int(kSaleSchema0007Size));
        xmlSchema *s = pc ? xmlSchemaParse(pc) : nullptr;
        if (pc)
            xmlSchemaFreeParserCtxt(pc);
        return s;
    }();
    if (!schema)
        return "esquema do leiaute indisponível no emulador";
    if (declaresDocumentType(xml))
        return "documento com DOCTYPE";
    // The text is parsed a second time because validation needs a libxml2 document, which
    // XmlElement does not retain.
    const Doc doc = read(xml);
    if (!doc)
        return "documento fora do leiaute";
    xmlSchemaValidCtxt *vc = xmlSchemaNewValidCtxt(schema);
    std::string first;
    xmlSchemaSetValidStructuredErrors(vc, [](void *ctx, xmlErrorPtr e) { collectError(ctx, e); }, &first);
    const int rc = xmlSchemaValidateDoc(vc, doc.get());
    xmlSchemaFreeValidCtxt(vc);
    // A non-zero result without a message still needs a text, since an empty string means the data
    // was accepted.
    if (rc != 0 && first.empty())
        first = "documento fora do leiaute";
    return rc == 0 ? std::string() : first;
}

} // namespace satemu
