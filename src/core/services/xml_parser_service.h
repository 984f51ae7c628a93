#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace brisqa {

// One XML element as the program composes it: every XML text we write goes through this.
// When `text` is present the children are not written.
struct XmlNode {
    using Attrs = QList<QPair<QString, QString>>; // in insertion order

    QString name;
    Attrs attrs;
    std::optional<QString> text;
    QList<XmlNode> children;

    // <name>text</name>
    static XmlNode leaf(const QString &name, const QString &text) { return {name, {}, text, {}}; }
    // <name> children </name>; with no children an empty element <name></name>.
    static XmlNode parent(const QString &name, QList<XmlNode> children = {}, Attrs attrs = {})
    {
        return {name, std::move(attrs), std::nullopt, std::move(children)};
    }
};

// The tree-to-text writer: no declaration, no namespace, no indentation, no line break, and
// never the self-closing form of an empty element.
class XmlParserService
{
public:
    static QString hashToXmlString(const XmlNode &node);
    static QString hashToXmlString(const QList<XmlNode> &nodes);
    // A plain value: its escaped text; an absent value gives nothing.
    static QString hashToXmlString(const std::optional<QString> &value);
    // ' name="value"' for each attribute, in order.
    static QString parseAttrs(const XmlNode::Attrs &attrs);

    static QString escapeText(const QString &text);
    static QString escapeAttr(const QString &value);

private:
    static void write(const XmlNode &node, QString &out);
    static void appendAttrs(QString &out, const XmlNode::Attrs &attrs);
};

} // namespace brisqa
