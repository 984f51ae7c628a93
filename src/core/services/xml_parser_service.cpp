/*
 * Serialises XmlNode trees to XML text. The hashToXmlString() overloads start from a node, a list
 * of nodes or a bare value; the first two recurse through write(), which appends to one shared
 * output string. Text and attribute values pass through appendEscaped(), while element and
 * attribute names are written unchanged and must already be valid XML names.
 */
#include "services/xml_parser_service.h"

namespace brisqa {

namespace {

// Works in one pass, so the "&" of an entity just written is not escaped again. Quotes matter only
// inside attributes: a"b stays as it is in text and becomes a&quot;b in an attribute.
void appendEscaped(QString &out, const QString &text, bool attribute)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += c;
            break;
        default: out += c;
        }
    }
}

} // namespace

QString XmlParserService::escapeText(const QString &text)
{
    QString out;
    appendEscaped(out, text, false);
    return out;
}

QString XmlParserService::escapeAttr(const QString &value)
{
    QString out;
    appendEscaped(out, value, true);
    return out;
}

void XmlParserService::appendAttrs(QString &out, const XmlNode::Attrs &attrs)
{
    // Each attribute brings its own leading space, so the list can follow the element name
    // directly.
    for (const auto &[name, value] : attrs) {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
        appendEscaped(out, value, true);
        out += QLatin1Char('"');
    }
}

QString XmlParserService::parseAttrs(const XmlNode::Attrs &attrs)
{
    QString out;
    appendAttrs(out, attrs);
    return out;
}

void XmlParserService::write(const XmlNode &node, QString &out)
{
    out += QLatin1Char('<');
    out += node.name;
    appendAttrs(out, node.attrs);
    out += QLatin1Char('>');
    // Text, even when empty, takes precedence and the children are then not written. With neither,
    // the element comes out as "<a></a>", not "<a/>".
    if (node.text) {
        appendEscaped(out, *node.text, false);
    } else {
        for (const XmlNode &child : node.children)
            write(child, out);
    }
    out += QLatin1String("</");
    out += node.name;
    out += QLatin1Char('>');
}

QString XmlParserService::hashToXmlString(const XmlNode &node)
{
    QString out;
    write(node, out);
    return out;
}

QString XmlParserService::hashToXmlString(const QList<XmlNode> &nodes)
{
    QString out;
    for (const XmlNode &node : nodes)
        write(node, out);
    return out;
}

QString XmlParserService::hashToXmlString(const std::optional<QString> &value)
{
    // A missing value gives an empty string, with no element around it.
    return value ? escapeText(*value) : QString();
}

} // namespace brisqa
