// Writes the ESC/POS bytes that the print layouts make of fiscal documents and of receipts,
// the seeds of fuzz_escpos_reader: make_escpos_seeds <output folder> <xml file>... (a file
// named receipt*.xml is a receipt, any other a CF-e or NFC-e), in pieces of a kilobyte. Build target
// brisqa_fuzz_escpos_seeds (not built by default).
#include "printing/escpos/fiscal_document.h"
#include "printing/escpos/receipt_layout.h"
#include "services/xml_map_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdio>

constexpr qsizetype kPiece = 1024;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        fprintf(stderr, "usage: %s <output folder> <xml file>...\n", argv[0]);
        return 2;
    }
    const QDir out(arguments.at(1));
    const QDateTime printedAt(QDate(2026, 3, 14), QTime(10, 30), QTimeZone::utc());
    for (const QString &path : arguments.mid(2)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray xml = in.readAll();
        const QString name = QFileInfo(path).completeBaseName();
        QByteArray bytes;
        if (name.startsWith(QLatin1String("receipt"))) {
            bytes = brisqa::escpos::receiptDocument(brisqa::xmlmap::read(xml), printedAt);
        } else {
            const auto view = brisqa::escpos::readFiscalDocument(QString::fromUtf8(xml));
            if (!view) {
                fprintf(stderr, "%s is no fiscal document the print reads\n", qPrintable(path));
                return 1;
            }
            bytes = brisqa::escpos::fiscalDocument(*view, printedAt);
        }
        // In pieces of a kilobyte, the longest input the fuzzing makes of them.
        for (qsizetype at = 0, piece = 1; at < bytes.size(); at += kPiece, ++piece) {
            QFile file(out.filePath(name + QLatin1Char('-') + QString::number(piece) + QLatin1String(".escpos")));
            const QByteArray part = bytes.mid(at, kPiece);
            if (!file.open(QIODevice::WriteOnly) || file.write(part) != part.size()) {
                fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
                return 1;
            }
        }
    }
    return 0;
}
