#pragma once

#include "models/entries.h"

#include <QDate>
#include <QList>
#include <QWidget>

namespace brisqa {

struct AppContext;
class EntriesListView;
class FilterDate;

// "LANÇAMENTOS": the company's financial entries of one day, today at first. It loads on open
// and whenever a day is chosen; only the answer to the latest request is shown, and a failed
// load keeps the list shown.
class Entry : public QWidget
{
    Q_OBJECT
public:
    explicit Entry(AppContext &context, QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    const QList<Entries> &entries() const { return m_entries; }
    FilterDate *dateFilter() const { return m_date; }
    EntriesListView *list() const { return m_list; }

    // The first date of a chosen range becomes the day.
    void setRange(QDate first, QDate last);
    void fetchEntries();

signals:
    void entriesLoaded();

private:
    AppContext &m_context;
    QDate m_day;
    QList<Entries> m_entries;
    quint64 m_request = 0;
    FilterDate *m_date;
    EntriesListView *m_list;
};

} // namespace brisqa
