/*
 * Shows one day's financial entries in a table under a date filter. Choosing a date sets m_day and
 * starts a request; its answer is kept in m_entries, passed to the table and announced with
 * entriesLoaded. Requests may overlap, so a shared counter decides which answer counts.
 */
#include "views/finances/entry.h"

#include "routes/async_apply.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "views/finances/entries_list_view.h"
#include "widgets/filter_date_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brisqa {

Entry::Entry(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context), m_day(context.now().date())
{
    setObjectName(QStringLiteral("entry"));
    auto *title = new QLabel(QStringLiteral("LANÇAMENTOS"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("font-size: 20pt; font-weight: bold;"));
    m_date = new FilterDate(QStringLiteral("Data do Lançamento"), m_day,
                            [this](QDate first, QDate last) { setRange(first, last); }, this);
    m_date->setObjectName(QStringLiteral("day"));
    m_list = new EntriesListView(context, this);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_date);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);
    // Comes last because the answer is written into m_list, which must exist by then.
    fetchEntries();
}

// The second date is ignored: a range from the 3rd to the 5th loads the 3rd alone.
void Entry::setRange(QDate first, QDate)
{
    m_day = first;
    fetchEntries();
}

void Entry::fetchEntries()
{
    // Gives each request its own number. If request 1 answers after request 2 has started, 1
    // differs from m_request and its entries are dropped.
    const quint64 request = ++m_request;
    applyWhenLoaded<QList<Entries>>(this, m_context.api.getEntriesIndex(QDateTime(m_day, QTime(0, 0))),
                                    [this, request](QList<Entries> entries) {
                                        if (request != m_request)
                                            return;
                                        m_entries = std::move(entries);
                                        m_list->setEntries(m_entries);
                                        emit entriesLoaded();
                                    },
                                    "Error fetching the day's entries");
}

} // namespace brisqa
