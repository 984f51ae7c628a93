/*
 * Shows a print job as the paper it would produce and saves that paper as a PDF. The constructor
 * reads the job's bytes into m_paper once, and both the picture on screen and writePdf() draw from
 * it, so they show the same content. Saving runs in steps: savePdf() opens a folder chooser, its
 * choice reaches saveInto(), and the outcome leaves through the pdfSaved signal.
 */
#include "views/printing/receipt_preview_dialog.h"

#include "printing/escpos/escpos_reader.h"
#include "shell/theme.h"
#include "views/printing/paper_painter.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace brisqa {

namespace {

// The printer's resolution: 576 dots across the 72 mm printed on 80 mm paper.
constexpr int kDotsPerInch = 203;
// Less a margin on each side, 80 - 2 * 4 leaves the 72 mm that the dots cover.
constexpr double kPaperMm = 80.0;
constexpr double kMarginMm = 4.0;
// Grey around the paper on screen.
constexpr int kPaperBorder = 16;
constexpr int kShownHeight = 560;

// An inch is 25.4 mm, so 576 dots give 576 * 25.4 / 203, about 72.07 mm.
double dotsToMm(int dots)
{
    return dots * 25.4 / kDotsPerInch;
}

} // namespace

// The bytes are read from m_job because `job` has already been moved from. This needs m_job to be
// declared before m_paper, as members are initialised in declaration order.
ReceiptPreviewDialog::ReceiptPreviewDialog(PrintJob job, QWidget *parent)
    : QDialog(parent)
    , m_job(std::move(job))
    , m_paper(escpos::readPaper(m_job.bytes))
{
    setObjectName(QStringLiteral("receiptPreview"));
    setWindowTitle(QStringLiteral("Impressão"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(QStringLiteral("Impressão — venda %1").arg(m_job.saleId), this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    const QImage image = paperImage(m_paper);
    // A border on both sides makes the 576-dot paper 576 + 2 * 16 = 608 pixels wide.
    QPixmap framed(image.width() + 2 * kPaperBorder, image.height() + 2 * kPaperBorder);
    framed.fill(QColor(0xE0, 0xE0, 0xE0));
    {
        QPainter p(&framed);
        // The shadow goes first, 3 pixels down and to the right, so the paper drawn over it leaves
        // just a thin strip on two edges. The block ends the painter before the pixmap is used.
        p.fillRect(QRect(kPaperBorder + 3, kPaperBorder + 3, image.width(), image.height()),
            QColor(0xB0, 0xB0, 0xB0));
        p.drawImage(kPaperBorder, kPaperBorder, image);
    }
    auto *paperLabel = new QLabel(this);
    paperLabel->setObjectName(QStringLiteral("paper"));
    paperLabel->setPixmap(framed);
    paperLabel->setAccessibleName(QStringLiteral("Papel"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(paperLabel);
    scroll->setAlignment(Qt::AlignHCenter);
    scroll->setMinimumWidth(framed.width() + 24);
    // Most of an extract at a glance; the rest scrolls.
    scroll->setMinimumHeight(std::min(framed.height() + 4, kShownHeight));
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Salvar PDF"), this);
    save->setObjectName(QStringLiteral("savePdf"));
    // An auto-default button becomes the default when it takes the focus, and Enter would then
    // save instead of closing.
    save->setAutoDefault(false);
    theme::setVariant(save, "outlined");
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    close->setObjectName(QStringLiteral("close"));
    theme::setVariant(close, "text");
    // Enter closes the paper wherever the keyboard is in it. Not an auto-default button: in a
    // dialog shown inside the window, such a button drops its default state for good once the
    // keyboard has been on it and left.
    close->setAutoDefault(false);
    close->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &ReceiptPreviewDialog::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    close->setFocus();
}

QString ReceiptPreviewDialog::pdfFileName() const
{
    return QStringLiteral("venda-%1-%2.pdf").arg(m_job.saleId).arg(m_job.document);
}

bool ReceiptPreviewDialog::writePdf(const QString &path) const
{
    QPdfWriter pdf(path);
    // The page is as long as the paper, so a receipt is never split: 812 dots are 101.6 mm, and
    // the two margins make the page 109.6 mm tall.
    if (!pdf.setPageSize(QPageSize(
            QSizeF(kPaperMm, dotsToMm(m_paper.heightDots()) + 2 * kMarginMm), QPageSize::Millimeter)))
        return false;
    pdf.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    // At this resolution one painter unit is one printer dot, the unit paintPaper() draws in.
    // Another value would scale the receipt away from the page size worked out above.
    pdf.setResolution(kDotsPerInch);
    pdf.setTitle(pdfFileName());
    pdf.setCreator(QStringLiteral("Brisqa PDV"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    paintPaper(painter, m_paper);
    return painter.end();
}

void ReceiptPreviewDialog::savePdf()
{
    // A second click while the folder chooser is open does nothing, so there is one chooser at a
    // time.
    if (m_folderDialog)
        return;
    auto *dialog = new QFileDialog(this, QStringLiteral("Pasta para o PDF"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setObjectName(QStringLiteral("pdfFolder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, &ReceiptPreviewDialog::saveInto);
    m_folderDialog = dialog;
    // open() returns at once and the choice arrives later through fileSelected. Cancelling does
    // not emit it, so nothing is written and pdfSaved stays silent.
    dialog->open();
}

QFileDialog *ReceiptPreviewDialog::folderDialog() const
{
    return m_folderDialog.data();
}

// pdfSaved carries either the path and an empty message or an empty path and a message, so a
// receiver can tell success from failure by which one is filled.
void ReceiptPreviewDialog::saveInto(const QString &folder)
{
    const QString path = QDir(folder).filePath(pdfFileName());
    if (writePdf(path))
        emit pdfSaved(path, QString());
    else
        emit pdfSaved(QString(), QStringLiteral("Não foi possível gravar ") + QDir::toNativeSeparators(path));
}

} // namespace brisqa
