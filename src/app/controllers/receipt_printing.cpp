/*
 * Chooses where a print job goes and reports how it went. Ordinary documents pass through a
 * remembering layer around the device sink, while reprints and the drawer pulse go to a device
 * sink directly and so leave the remembered document alone. Sinks report failure by throwing
 * PrintError; the reprint and drawer flows turn it into a message bar text and `false`.
 */
#include "controllers/receipt_printing.h"

#include "printing/escpos/escpos_document.h"
#include "printing/escpos/print_error.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "views/printing/receipt_preview_dialog.h"

#include <QDir>
#include <QPointer>

namespace brisqa {

namespace {

// Shows each job in the preview dialog over whatever is open.
class PreviewSink final : public ReceiptSink
{
public:
    explicit PreviewSink(Navigator *navigator) : m_navigator(navigator) {}

    // Ends as soon as the dialog is pushed, without waiting for the operator to close it, so a
    // preview counts as delivered once it is on screen.
    QCoro::Task<> deliver(PrintJob job) override
    {
        if (!m_navigator)
            throw PrintError(QStringLiteral("Visualização de impressão indisponível"));
        auto *dialog = new ReceiptPreviewDialog(std::move(job), m_navigator->window());
        // The navigator is the connection's context, so the connection ends with it. An empty
        // `failure` means the PDF was saved and `path` is shown; otherwise the failure text is.
        QObject::connect(dialog, &ReceiptPreviewDialog::pdfSaved, m_navigator.data(),
                         [nav = m_navigator](const QString &path, const QString &failure) {
                             if (nav)
                                 nav->showMessageBar(failure.isEmpty()
                                                         ? QStringLiteral("PDF salvo em ") + QDir::toNativeSeparators(path)
                                                         : failure);
                         });
        m_navigator->push(dialog, Navigator::Outside::Stays);
        co_return;
    }

private:
    QPointer<Navigator> m_navigator;
};

// Keeps what its sink delivered as the last document printed.
class RememberingSink final : public ReceiptSink
{
public:
    RememberingSink(std::shared_ptr<ReceiptSink> inner, AppContext &context)
        : m_inner(std::move(inner)), m_context(context)
    {
    }

    QCoro::Task<> deliver(PrintJob job) override
    {
        // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
        PrintJob delivered = job;
        co_await m_inner->deliver(std::move(delivered));
        // Reached only when the inner sink did not throw: if document A printed and B then fails,
        // A stays the last one. `job` is still whole here because the inner sink was given a copy.
        m_context.lastPrinted = job;
    }

private:
    std::shared_ptr<ReceiptSink> m_inner;
    AppContext &m_context;
};

bool toPreview(const AppContext &context)
{
    return context.receiptPrinter == QLatin1String(Settings::previewPrinter);
}

// Reads the printer setting at each call, so a sink keeps the printer it was made for and a later
// change takes effect with the next sink.
std::shared_ptr<ReceiptSink> deviceSink(AppContext &context)
{
    if (toPreview(context))
        return std::make_shared<PreviewSink>(context.navigator);
    return std::make_shared<SpoolerSink>(context.receiptPrinter.toStdString());
}

void showMessage(const AppContext &context, const QString &text)
{
    if (context.navigator)
        context.navigator->showMessageBar(text);
}

} // namespace

std::shared_ptr<ReceiptSink> receiptSink(AppContext &context)
{
    return std::make_shared<RememberingSink>(deviceSink(context), context);
}

// Works on a copy of the last document, which leaves the stored one in place for further reprints.
QCoro::Task<bool> reprintLastDocument(AppContext &context)
{
    if (!context.lastPrinted) {
        showMessage(context, QStringLiteral("Nenhum documento impresso"));
        co_return false;
    }
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    PrintJob job = *context.lastPrinted;
    // Held in a local so that the sink outlives the wait for its delivery.
    const std::shared_ptr<ReceiptSink> sink = deviceSink(context);
    QString failure;
    try {
        co_await sink->deliver(std::move(job));
    } catch (const PrintError &e) {
        failure = e.displayText();
    }
    if (!failure.isEmpty()) {
        showMessage(context, QStringLiteral("Erro ao reimprimir: ") + failure);
        co_return false;
    }
    // The preview dialog is its own confirmation; a message is needed only when the job went to
    // the spooler.
    if (!toPreview(context))
        showMessage(context, QStringLiteral("Documento reimpresso"));
    co_return true;
}

QCoro::Task<bool> openCashDrawer(AppContext &context)
{
    if (!toPreview(context)) {
        // Lives in the coroutine's frame, so it is still there when the delivery resumes.
        SpoolerSink spooler(context.receiptPrinter.toStdString());
        // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
        PrintJob pulse{escpos::drawerPulse(), 0, QStringLiteral("gaveta")};
        QString failure;
        try {
            co_await spooler.deliver(std::move(pulse));
        } catch (const PrintError &e) {
            failure = e.displayText();
        }
        if (!failure.isEmpty()) {
            showMessage(context, failure);
            co_return false;
        }
    }
    showMessage(context, QStringLiteral("Gaveta aberta"));
    co_return true;
}

} // namespace brisqa
