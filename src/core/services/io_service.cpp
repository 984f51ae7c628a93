/*
 * Builds the names of the fiscal XML copies from a sale's id and writes their text under one
 * folder. A caller takes a name from one of the two name builders and hands it to write(), which
 * checks the name, creates the folder and then puts the file in place. The folder is the only
 * state.
 */
#include "services/io_service.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace brisqa {

IoService::IoService(QString folder) : m_folder(std::move(folder)) {}

QString IoService::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString IoService::saleFileName(qint64 saleId)
{
    return QStringLiteral("sale_%1_cfe.xml").arg(saleId);
}

QString IoService::cancelFileName(qint64 saleId)
{
    return QStringLiteral("cancel_sale_%1_cfe.xml").arg(saleId);
}

QString IoService::localFile(const QString &fileName) const
{
    const QString path = m_folder + QLatin1Char('/') + fileName;
    qInfo().noquote() << path;
    return path;
}

bool IoService::write(const QString &fileName, const QString &text) const
{
    // Only a plain file name: nothing may lead the write out of the folder.
    if (fileName.isEmpty() || fileName != QFileInfo(fileName).fileName() || fileName == QLatin1String("..")) {
        qWarning().noquote() << "Error writing fiscal file: invalid file name" << fileName;
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        qWarning().noquote() << "Error writing fiscal file: cannot create folder" << m_folder;
        return false;
    }
    QSaveFile file(localFile(fileName));
    // The steps short-circuit: when open or write fails, commit() is not reached, and QSaveFile
    // discards its temporary file and leaves an earlier copy untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        qWarning().noquote() << "Error writing fiscal file" << file.fileName() << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace brisqa
