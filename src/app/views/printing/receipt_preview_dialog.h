#pragma once

#include "printing/escpos/paper.h"
#include "printing/receipt_sink.h"

#include <QDialog>
#include <QPointer>

class QFileDialog;
class QLabel;
class QPushButton;

namespace brisqa {

// The receipt printer on screen: the paper the printer would make of a job's bytes, drawn as
// 80 mm paper, with "Salvar PDF" (a copy of the paper as PDF in a folder the operator picks,
// named "venda-<sale>-<document>.pdf") and "Fechar".
class ReceiptPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReceiptPreviewDialog(PrintJob job, QWidget *parent = nullptr);

    const escpos::Paper &paper() const { return m_paper; }
    const PrintJob &job() const { return m_job; }
    // "venda-123-cfe.pdf".
    QString pdfFileName() const;
    // Writes the paper as PDF at `path`; false when the file cannot be written.
    bool writePdf(const QString &path) const;

    // "Salvar PDF": opens the folder choice; the PDF is written once a folder is chosen.
    void savePdf();
    // The folder choice while it is open.
    QFileDialog *folderDialog() const;

signals:
    // After "Salvar PDF": the file written, or empty with the reason when it could not be.
    void pdfSaved(const QString &path, const QString &failure);

private:
    void saveInto(const QString &folder);

    PrintJob m_job;
    escpos::Paper m_paper;
    QPointer<QFileDialog> m_folderDialog;
};

} // namespace brisqa
