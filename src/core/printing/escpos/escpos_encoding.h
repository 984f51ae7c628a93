#pragma once

#include <QByteArray>
#include <QString>

namespace brisqa::escpos {

// The printer's text encoding: a few typographic characters become their plain forms (’ and ´
// an apostrophe, » a double quote, the no-break space a space, • a full stop), then one
// ISO-8859-1 byte per character. A character above U+00FF throws PrintError.
QByteArray encodeText(const QString &text);

} // namespace brisqa::escpos
