#pragma once

// Reading ESC/POS back in the tests: golden files written by hand, and the lines of text a
// document prints.

#include "test_paths.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace brisqa::testing {

// The moment the layout tests print at.
inline const QDateTime printedAt(QDate(2026, 3, 5), QTime(14, 7, 9));

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray B(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// The text of a file under tests/fixtures.
inline QString fixture(const QString &relative)
{
    QFile f(QString::fromUtf8(testpaths::fixturesDir) + u'/' + relative);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return QString::fromUtf8(f.readAll());
}

// A golden file: hex bytes ("1B 24"), "text" (ISO-8859-1), "text"xN (repeated), and comments
// from # to the end of the line. Returns an empty array and sets `error` on a bad token.
inline QByteArray readGolden(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return {};
    }
    static const QRegularExpression token(
        QStringLiteral("\"([^\"]*)\"(?:x(\\d+))?|([0-9A-Fa-f]{2})(?=\\s|#|$)|(\\S+)"));
    QByteArray out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // A comment starts at a # outside quotes.
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == u'"')
                quoted = !quoted;
            else if (line.at(i) == u'#' && !quoted) {
                line.truncate(i);
                break;
            }
        }
        auto it = token.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.hasCaptured(4)) {
                *error = QStringLiteral("line %1: bad token %2").arg(n + 1).arg(m.captured(4));
                return {};
            }
            if (m.hasCaptured(3)) {
                out.append(static_cast<char>(m.captured(3).toInt(nullptr, 16)));
                continue;
            }
            const QByteArray text = m.captured(1).toLatin1();
            const int times = m.hasCaptured(2) ? m.captured(2).toInt() : 1;
            for (int i = 0; i < times; ++i)
                out.append(text);
        }
    }
    return out;
}

// The lines of text a document prints: each character at the cell of its dot position (12
// dots a cell), trailing blanks dropped. QR data shows as a line "[QR] data"; a cut as "[CUT]".
inline QStringList printedLines(const QByteArray &bytes)
{
    QStringList lines;
    QString line;
    int cell = 0;
    auto put = [&](QChar c) {
        if (line.size() < cell)
            line += QString(cell - line.size(), u' ');
        if (line.size() == cell)
            line += c;
        else
            line[cell] = c;
        ++cell;
    };
    auto u8 = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0; };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = u8(i);
        if (b == 0x0A) {
            while (line.endsWith(u' '))
                line.chop(1);
            lines.append(line);
            line.clear();
            cell = 0;
        } else if (b == 0x1B) {
            const unsigned char c = u8(++i);
            if (c == '$') {
                cell = (u8(i + 1) | (u8(i + 2) << 8)) / 12;
                i += 2;
            } else if (c == 'a' || c == 'E') {
                ++i;
            }
        } else if (b == 0x1D) {
            const unsigned char c = u8(++i);
            if (c == '!') {
                ++i;
            } else if (c == 'V') {
                ++i;
                lines.append(QStringLiteral("[CUT]"));
            } else if (c == '(') {
                const int length = u8(i + 2) | (u8(i + 3) << 8);
                if (u8(i + 5) == 'P')
                    lines.append(QStringLiteral("[QR] ") + QString::fromLatin1(bytes.mid(i + 7, length - 3)));
                i += 3 + length;
            }
        } else if (b == 0x1C) {
            ++i; // FS .
        } else {
            put(QChar(b));
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

} // namespace brisqa::testing
