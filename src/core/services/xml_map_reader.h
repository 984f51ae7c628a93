#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// An XML document as nested maps, the form the receipt, the fiscal print and the SAT answer
// reader work on:
// - the root element is the single key of the outermost map;
// - an element whose first child is text becomes that text (QString);
// - an element without children becomes a null QVariant;
// - an element with element children becomes a QVariantMap keyed by the children's names;
// - a name that occurs more than once under one parent becomes a QVariantList of the values,
//   in document order; a name that occurs once stays a single value;
// - attributes are dropped; white space between a ">" and the next "<" is ignored.
namespace brisqa::xmlmap {

// Throws ParseError when the text is not well-formed XML. The bytes are read with the
// document's declared encoding (UTF-8 when none is declared).
QVariantMap read(const QByteArray &xml);
QVariantMap read(const QString &xml);

// The same, keeping the attributes of every element that becomes a map (or would be empty)
// under "@" + the attribute name, next to its children: the fiscal print needs the "Id" of
// "infCFe" / "infNFe".
QVariantMap readWithAttributes(const QString &xml);

// The value at a path of names ("CFe", "infCFe", "ide"); a null QVariant when any step is
// missing or is not a map.
QVariant at(const QVariant &root, const QStringList &path);

// A value that may be one or many, as a list: a list stays itself, null gives an empty list,
// anything else a list of one.
QVariantList many(const QVariant &value);

// The text of a value; empty for null, maps and lists.
QString text(const QVariant &value);

} // namespace brisqa::xmlmap
