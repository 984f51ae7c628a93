/*
 * Wires the client together: the constructor prepares resources, locale and theme, then the sales
 * queue, the window and its navigator, and start() opens the first page. Pages reach the queue and
 * the navigator through the shared AppContext, so both pointers are set before a page is made. An
 * event filter then logs the first paint.
 */
#include "shell/brisqa_pdv.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/pending_sales.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "shell/window_geometry.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

namespace brisqa {

// Off unless asked for (QT_LOGGING_RULES="brisqa.startup.info=true"): the start-up checks of an
// installed client wait for its line.
Q_LOGGING_CATEGORY(lcStartup, "brisqa.startup", QtWarningMsg)

BrisqaPDV::BrisqaPDV(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    initResources();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!theme::installLocale(*app))
            qWarning("Portuguese translations of the standard controls not found");
        theme::apply(*app);
    }
    m_pendingSales = std::make_unique<PendingSales>(context.api, context.store, context.saleQueueFolder);
    m_pendingSales->followNetwork(context.network);
    m_context.pendingSales = m_pendingSales.get();
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("brisqaWindow"));
    m_window->setWindowTitle(QStringLiteral("Brisqa"));
    m_window->setAccessibleName(QStringLiteral("Brisqa"));
    m_window->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_geometry = std::make_unique<WindowGeometry>(m_window.get());
    // A child of the window, which deletes it; hence the raw pointer.
    m_navigator = new Navigator(m_window.get());
    m_context.navigator = m_navigator;
}

BrisqaPDV::~BrisqaPDV()
{
    // This body runs before the members are destroyed, so pages going down with the window already
    // find the pointer null.
    m_context.pendingSales = nullptr;
}

void BrisqaPDV::start()
{
    m_geometry->restore();
    m_firstPage = AppPages::routes().value(AppPages::initial)(m_context);
    // Installed before show(), so that the first paint reaches the filter.
    m_firstPage->installEventFilter(this);
    m_navigator->replaceAll(m_firstPage);
    m_window->show();
}

bool BrisqaPDV::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_firstPage && event->type() == QEvent::Paint) {
        qCInfo(lcStartup, "first page painted: %s", qPrintable(m_firstPage->objectName()));
        // One paint is enough: later repaints must not log again.
        m_firstPage->removeEventFilter(this);
    }
    // The base returns false, so the page still receives its paint event.
    return QObject::eventFilter(watched, event);
}

} // namespace brisqa
