/*
 * Turns an XmlNode tree into one string by walking it depth first and appending to a single
 * buffer. Text and attribute values pass through the same escaping routine, which differs between
 * the two only in how it treats double quotes.
 */
#include "services/xml_parser_service.h"

namespace brisqa {

namespace {

void appendEscaped(QString &out, const QString &text, bool attribute)
{
    out.reserve(out.size() + text.size());
    // One pass over the input, so the ampersands of entities written here are not escaped again.
    // Text that arrives already escaped is escaped a second time, so callers must pass raw values.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        // A quote would end an attribute value early; in element text it is harmless and stays as
        // it is.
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

QString XmlParserService::parseAttrs(const XmlNode::Attrs &attrs)
{
    QString out;
    for (const auto &[name, value] : attrs) {
        // The leading space lets the result follow the element name directly. Names are written
        // unescaped, so they must already be valid XML names.
        out += QLatin1Char(' ') + name + QLatin1String("=\"");
        appendEscaped(out, value, true);
        out += QLatin1Char('"');
    }
    return out;
}

void XmlParserService::write(const XmlNode &node, QString &out)
{
    out += QLatin1Char('<') + node.name + parseAttrs(node.attrs) + QLatin1Char('>');
    // Tests presence, not content: an empty but present text also suppresses the children.
    if (node.text) {
        appendEscaped(out, *node.text, false);
    } else {
        for (const XmlNode &child : node.children)
            write(child, out);
    }
    out += QLatin1String("</") + node.name + QLatin1Char('>');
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
    // The nodes are joined without a wrapping element; an empty list gives an empty string.
    for (const XmlNode &node : nodes)
        write(node, out);
    return out;
}

QString XmlParserService::hashToXmlString(const std::optional<QString> &value)
{
    return value ? escapeText(*value) : QString();
}

} // namespace brisqa
