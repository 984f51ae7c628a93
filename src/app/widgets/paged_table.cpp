#include "widgets/paged_table.h"

#include "shell/theme.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

class PagedTable::PageModel : public QSortFilterProxyModel
{
public:
    int first = 0;
    int count = 10;
    void setWindow(int f, int c)
    {
        first = f;
        count = c;
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        return !parent.isValid() && row >= first && row < first + count;
    }
};

void applyPlainTableStyle(QTableView *view)
{
    view->setProperty("variant", QStringLiteral("plain"));
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
}

PagedTable::PagedTable(QWidget *parent, int rowsPerPage) : QWidget(parent), m_rowsPerPage(rowsPerPage)
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("table"));
    applyPlainTableStyle(m_view);
    m_pages = new PageModel;
    m_pages->setParent(this);
    m_pages->count = rowsPerPage;

    m_range = new QLabel(this);
    m_range->setObjectName(QStringLiteral("range"));
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previous"));
    m_previous->setIcon(icons::icon(icons::Kind::ChevronLeft));
    m_previous->setAccessibleName(QStringLiteral("Página anterior"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setIcon(icons::icon(icons::Kind::ChevronRight));
    m_next->setAccessibleName(QStringLiteral("Próxima página"));
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });

    auto *footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(m_range);
    footer->addWidget(m_previous);
    footer->addWidget(m_next);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    layout->addLayout(footer);
    refresh();
}

void PagedTable::setModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = m_pages->sourceModel())
        old->disconnect(this);
    m_pages->setSourceModel(model);
    // The view takes the pages once they have their rows: a view given the pages first would
    // be reset again when the rows come.
    if (m_view->model() != m_pages)
        m_view->setModel(m_pages);
    if (model) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, [this] { setPage(m_page); });
        // A reset already filtered the rows again for the window in force: only another window
        // needs a second pass.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { showPage(0, m_page != 0); });
    }
    setPage(0);
}

int PagedTable::pageCount() const
{
    const QAbstractItemModel *m = m_pages->sourceModel();
    const int rows = m ? m->rowCount() : 0;
    return qMax(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
}

void PagedTable::setPage(int page)
{
    showPage(page, true);
}

void PagedTable::showPage(int page, bool refilter)
{
    m_page = qBound(0, page, pageCount() - 1);
    if (refilter)
        m_pages->setWindow(m_page * m_rowsPerPage, m_rowsPerPage);
    refresh();
    emit pageShown();
}

QString PagedTable::rangeText() const
{
    const QAbstractItemModel *m = m_pages->sourceModel();
    const int rows = m ? m->rowCount() : 0;
    if (rows == 0)
        return QStringLiteral("0 de 0");
    const int first = m_page * m_rowsPerPage + 1;
    const int last = qMin(rows, first + m_rowsPerPage - 1);
    return QStringLiteral("%1–%2 de %3").arg(first).arg(last).arg(rows);
}

void PagedTable::refresh()
{
    m_range->setText(rangeText());
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < pageCount() - 1);
}

} // namespace brisqa
