#pragma once

#include "models/mymaterial.h"

#include <QList>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTableWidget;
class QPushButton;

namespace brisqa {

struct AppContext;

// The supplies table: every row at once, 35 pixels tall, with "AJUSTE" on the right. For the
// first second after it is made it shows 20 shimmering placeholder rows, whatever has arrived.
class MymaterialsListView : public QWidget
{
    Q_OBJECT
public:
    MymaterialsListView(AppContext &context, std::function<void()> refresh, QWidget *parent = nullptr);

    void setMaterials(QList<Mymaterial> materials);
    const QList<Mymaterial> &materials() const { return m_materials; }
    bool isLoading() const { return m_loading; }
    QTableWidget *table() const { return m_table; }
    QWidget *placeholder() const { return m_placeholder; }
    // The "AJUSTE" button of a row (nullptr when there is no such row).
    QPushButton *adjustButton(int row) const;

    // What "AJUSTE" does for a supply.
    void openAdjustment(qint64 materialId);

private:
    void redraw();

    AppContext &m_context;
    std::function<void()> m_refresh;
    QList<Mymaterial> m_materials;
    bool m_loading = true;
    QStackedWidget *m_stack;
    QWidget *m_placeholder;
    QTableWidget *m_table;
};

} // namespace brisqa
