/*
 * Shows a model one page at a time: a proxy exposes a window of the source rows to the table view,
 * and a footer gives the range and the two page buttons. Page changes run through showPage(),
 * which bounds the page number, moves the window, refreshes the footer and then emits pageShown.
 * The page number lives in PagedTable and the window in the proxy, so both must be changed
 * together. Source changes reach the proxy first and the table widget second, because setModel()
 * connects them in that order.
 */
#include "widgets/paged_table.h"

#include "shell/theme.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brisqa {

// The rows [first, first + count) of the source, as rows 0… of a table. It maps rows by adding
// `first` and follows the source with a reset (a page holds ten rows); values and headers come
// from the source through the mapping.
class PagedTable::PageModel : public QAbstractProxyModel
{
public:
    // Zero-based source row shown as page row 0; PagedTable sets it to a multiple of the page
    // size.
    int first = 0;
    // The most rows a page may hold; rowCount() gives fewer on a short last page.
    int count = 10;

    void setWindow(int f, int c)
    {
        // The reset brackets both assignments, so a view never reads rows with the new start and
        // the old length.
        beginResetModel();
        first = f;
        count = c;
        endResetModel();
    }

    void setSourceModel(QAbstractItemModel *source) override
    {
        beginResetModel();
        // Drops the old source's connections, or its changes would still reset this model after
        // the switch.
        if (sourceModel())
            sourceModel()->disconnect(this);
        QAbstractProxyModel::setSourceModel(source);
        if (source) {
            // The two halves of a source reset are passed on separately, so views stop using their
            // indexes before the source's rows change.
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
            // Rows and order changed under the window: the page is laid out again whole.
            const auto relayout = [this] {
                // The source has already changed when these signals arrive, so the two calls
                // enclose nothing. Views still drop their indexes and selection and ask for the
                // rows again.
                beginResetModel();
                endResetModel();
            };
            connect(source, &QAbstractItemModel::rowsInserted, this, relayout);
            connect(source, &QAbstractItemModel::rowsRemoved, this, relayout);
            connect(source, &QAbstractItemModel::rowsMoved, this, relayout);
            connect(source, &QAbstractItemModel::layoutChanged, this, relayout);
            connect(source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                    // The changed rows are cut to the window and shifted. With first = 10 and a
                    // full page of ten, a change of rows 8 to 12 is reported as page rows 0 to 2;
                    // a change of rows 0 to 5 leaves top above bottom and is not passed on.
                    const int top = std::max(topLeft.row(), first);
                    const int bottom = std::min(bottomRight.row(), first + rowCount() - 1);
                    if (top <= bottom)
                        emit dataChanged(index(top - first, topLeft.column()),
                            index(bottom - first, bottomRight.column()), roles);
                });
            connect(
                source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
        }
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid() || !sourceModel())
            return 0;
        // With 23 source rows and ten to a page, first = 20 gives 3 rows. A window that starts
        // past the end, as can happen briefly after rows are removed, gives 0 and not a negative
        // count.
        return std::clamp(sourceModel()->rowCount() - first, 0, count);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
    }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        // hasIndex() checks against this page's own rowCount(), so rows outside the window get no
        // index.
        return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    QModelIndex mapToSource(const QModelIndex &page) const override
    {
        return page.isValid() && sourceModel() ? sourceModel()->index(first + page.row(), page.column())
                                               : QModelIndex();
    }
    QModelIndex mapFromSource(const QModelIndex &source) const override
    {
        // Source rows on other pages have no place in this model and map to an invalid index.
        if (!source.isValid() || source.row() < first || source.row() >= first + rowCount())
            return {};
        return index(source.row() - first, source.column());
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
    // Tab leaves the table for the next control; the arrows move through its rows.
    view->setTabKeyNavigation(false);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
}

PagedTable::PagedTable(QWidget *parent, int rowsPerPage)
    : QWidget(parent)
    , m_rowsPerPage(rowsPerPage)
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("table"));
    applyPlainTableStyle(m_view);
    m_pages = new PageModel;
    m_pages->setParent(this);
    // Set directly, without setWindow(), as no view or source is attached yet.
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
    // With no model yet this shows "0 de 0" and disables both buttons.
    refresh();
}

void PagedTable::setModel(QAbstractItemModel *model)
{
    // Removes this widget's own connections to the old model; the proxy removes its own in
    // setSourceModel(). Without this, setting the same model again would run each handler twice.
    if (QAbstractItemModel *old = m_pages->sourceModel())
        old->disconnect(this);
    m_pages->setSourceModel(model);
    // The view takes the pages once they have their rows: a view given the pages first would
    // be reset again when the rows come.
    if (m_view->model() != m_pages)
        m_view->setModel(m_pages);
    if (model) {
        // Going to the current page again bounds it to the new row count: with ten per page, a
        // user on the third page of 21 rows is moved to the second when one row is removed.
        for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
            connect(model, signal, this, [this] { setPage(m_page); });
        // A reset already filtered the rows again for the window in force: only another window
        // needs a second pass.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { showPage(0, m_page != 0); });
    }
    setPage(0);
}

int PagedTable::sourceRow(int pageRow) const
{
    // A row outside the page yields an invalid index on the way and so returns -1.
    return m_pages->mapToSource(m_pages->index(pageRow, 0)).row();
}

int PagedTable::pageCount() const
{
    const QAbstractItemModel *m = m_pages->sourceModel();
    const int rows = m ? m->rowCount() : 0;
    // Rounds up: 21 rows at ten per page give 3 pages and 20 give 2. An empty table counts as one
    // page, so the upper bound in showPage() is never negative. The page size must not be zero.
    return qMax(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
}

void PagedTable::setPage(int page)
{
    showPage(page, true);
}

void PagedTable::showPage(int page, bool refilter)
{
    // Set before the window and the footer, since both are worked out from it. Callers may pass a
    // page out of range, which lands on the nearest one.
    m_page = qBound(0, page, pageCount() - 1);
    if (refilter)
        m_pages->setWindow(m_page * m_rowsPerPage, m_rowsPerPage);
    refresh();
    // Emitted last, so listeners find the rows and the footer in place; it is also emitted when
    // the page number did not change.
    emit pageShown();
}

QString PagedTable::rangeText() const
{
    const QAbstractItemModel *m = m_pages->sourceModel();
    const int rows = m ? m->rowCount() : 0;
    if (rows == 0)
        return QStringLiteral("0 de 0");
    // The page number is zero-based and the shown range one-based: page 2 of 23 rows at ten per
    // page gives "21–23 de 23", the end being cut to the row count.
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
