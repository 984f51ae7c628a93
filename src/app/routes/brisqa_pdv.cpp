/*
 * Sets locale and theme, then builds the window and its Navigator; the context gets the navigator
 * before start() builds the first page.
 */
#include "app/routes/brisqa_pdv.h"

#include "app/routes/app_context.h"
#include "app/routes/app_pages.h"
#include "app/routes/navigator.h"
#include "app/routes/theme.h"

#include <QApplication>
#include <QWidget>

namespace brisqa {

BrisqaPDV::BrisqaPDV(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    initResources();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (!theme::installLocale(*app))
            qWarning("Portuguese translations of the standard controls not found");
        theme::apply(*app);
    }
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("brisqaWindow"));
    m_window->setWindowTitle(QStringLiteral("Brisqa"));
    m_window->setAccessibleName(QStringLiteral("Brisqa"));
    m_window->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A child of the window, deleted together with it.
    m_navigator = new Navigator(m_window.get());
    m_context.navigator = m_navigator;
}

// Defined here because unique_ptr needs QWidget complete, which the header only declares.
BrisqaPDV::~BrisqaPDV() = default;

void BrisqaPDV::start()
{
    // A route missing from the table would give an empty function, whose call throws.
    m_navigator->replaceAll(AppPages::routes().value(AppPages::initial)(m_context));
    m_window->show();
}

} // namespace brisqa
