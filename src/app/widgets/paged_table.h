#pragma once

#include <QAbstractProxyModel>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QTableView;
class QToolButton;

namespace brisqa {

// A table that shows its rows ten at a time, with "1–10 de 23" and the previous and next
// page buttons under it.
class PagedTable : public QWidget
{
    Q_OBJECT
public:
    explicit PagedTable(QWidget *parent = nullptr, int rowsPerPage = 10);

    void setModel(QAbstractItemModel *model);
    QTableView *view() const { return m_view; }
    // The model's row of a row shown on the page, or -1.
    int sourceRow(int pageRow) const;

    int page() const { return m_page; }
    int pageCount() const;
    void setPage(int page);
    // "1–10 de 23"
    QString rangeText() const;

signals:
    // The rows of a page are in the view (after a page change and after the model changed).
    void pageShown();

private:
    class PageModel;
    void showPage(int page, bool refilter);
    void refresh();

    int m_rowsPerPage;
    int m_page = 0;
    QTableView *m_view;
    PageModel *m_pages;
    QLabel *m_range;
    QToolButton *m_previous;
    QToolButton *m_next;
};

// The plain table style shared by the lists: no grid, no row numbers, whole-row selection,
// the header in the brand colour, the last column stretched.
void applyPlainTableStyle(QTableView *view);

} // namespace brisqa
