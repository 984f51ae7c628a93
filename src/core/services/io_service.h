#pragma once

#include <QString>

namespace brisqa {

// Copies of the fiscal XML exchanged with the SAT, kept in the per-user application-data
// folder: "sale_<id>_cfe.xml" and "cancel_sale_<id>_cfe.xml".
class IoService
{
public:
    // The folder defaults to the per-user application-data folder; tests pass their own.
    explicit IoService(QString folder = defaultFolder());

    static QString defaultFolder();
    static QString saleFileName(qint64 saleId);
    static QString cancelFileName(qint64 saleId);

    // The folder, and the full path of a file in it (also written to the diagnostic output).
    QString localPath() const { return m_folder; }
    QString localFile(const QString &fileName) const;

    // Writes the text as UTF-8, replacing the file atomically. A failure is one diagnostic
    // line and never stops the caller; the result only says whether it worked.
    bool write(const QString &fileName, const QString &text) const;

private:
    QString m_folder;
};

} // namespace brisqa
