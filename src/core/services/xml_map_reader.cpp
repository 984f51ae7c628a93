/*
 * Builds nested QVariant maps from XML by recursive descent and offers small helpers to walk them.
 * The read functions trim the input and pass a stream reader to readDocument(), which calls
 * readElement() for the root; that calls itself for each child and files the results through
 * insertValue(). Syntax errors are not handled on the way down: the recursion unwinds and
 * readDocument() throws. at(), many() and text() accept null values, so lookups can be chained
 * without checks.
 */
#include "services/xml_map_reader.h"

#include "services/service_error.h"

#include <QXmlStreamReader>

namespace brisqa::xmlmap {

namespace {

void insertValue(QVariantMap &map, const QString &name, QVariant value)
{
    auto it = map.find(name);
    if (it == map.end()) {
        map.insert(name, std::move(value));
        return;
    }
    // A repeated name: the values become a list, in document order. A list held here is
    // always one made by an earlier repetition, since an element's own value is never a list.
    if (it->metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list = it->toList();
        list.append(std::move(value));
        *it = list;
    } else {
        *it = QVariantList{*it, std::move(value)};
    }
}

// Reads the element whose start tag the reader is on; leaves it on the end tag.
QVariant readElement(QXmlStreamReader &xml, bool keepAttributes)
{
    QVariantMap children;
    if (keepAttributes) {
        for (const QXmlStreamAttribute &a : xml.attributes())
            children.insert(QLatin1Char('@') + a.name().toString(), a.value().toString());
    }
    // Taken before any child is added: an empty element with kept attributes must come out as a
    // map, not as null.
    const bool hasAttributes = !children.isEmpty();
    QString text;
    // Whatever comes first settles the element's kind. In "<a>x<b/>y</a>" text leads, so the
    // result is "xy" and b is read but discarded; in "<a><b/>y</a>" the child leads and "y" is
    // dropped.
    bool first = true;
    bool textFirst = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (first)
                first = false;
            const QString name = xml.name().toString();
            insertValue(children, name, readElement(xml, keepAttributes));
            break;
        }
        case QXmlStreamReader::Characters:
            if (textFirst) {
                text += xml.text();
                break;
            }
            // Indentation does not count as first content, but a blank CDATA section does and is
            // kept as text.
            if (xml.isWhitespace() && !xml.isCDATA())
                break;
            if (first) {
                first = false;
                textFirst = true;
            }
            if (textFirst)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (textFirst)
                return text;
            if (first && !hasAttributes)
                return QVariant();
            return children;
        default:
            break;
        }
    }
    // Reached when the input breaks off or fails inside the element; readDocument() then finds the
    // error and throws.
    return QVariant();
}

QVariantMap readDocument(QXmlStreamReader &xml, bool keepAttributes = false)
{
    QVariantMap root;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            root.insert(name, readElement(xml, keepAttributes));
        }
    }
    // Checked after the loop because an error also ends it; the partly filled map is discarded.
    if (xml.hasError())
        throw ParseError(QStringLiteral("XML inválido (linha %1): %2")
                             .arg(xml.lineNumber())
                             .arg(xml.errorString()));
    if (root.isEmpty())
        throw ParseError(QStringLiteral("XML sem elemento raiz"));
    return root;
}

} // namespace

QVariantMap read(const QByteArray &xml)
{
    // An XML declaration must stand at the very start, so leading white space would be an error.
    QXmlStreamReader reader(xml.trimmed());
    return readDocument(reader);
}

QVariantMap read(const QString &xml)
{
    QXmlStreamReader reader(xml.trimmed());
    return readDocument(reader);
}

QVariantMap readWithAttributes(const QString &xml)
{
    QXmlStreamReader reader(xml.trimmed());
    return readDocument(reader, true);
}

// An empty path returns root itself. A repeated element is a list, so a path leading through it
// gives null; stop there and use many().
QVariant at(const QVariant &root, const QStringList &path)
{
    QVariant current = root;
    for (const QString &name : path) {
        if (current.metaType() != QMetaType::fromType<QVariantMap>())
            return QVariant();
        current = current.toMap().value(name);
    }
    return current;
}

// A single empty element is null and gives no entries, while two empty ones give a list of two
// nulls.
QVariantList many(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QVariantList>())
        return value.toList();
    if (!value.isValid() || value.isNull())
        return {};
    return {value};
}

QString text(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return QString();
}

} // namespace brisqa::xmlmap
