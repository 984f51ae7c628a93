/*
 * Draws the supplies as a four-column table with an adjustment button on each row, behind a timed
 * placeholder. Both setMaterials() and the timer started in the constructor end in redraw(), which
 * picks the page of the stack and rebuilds the rows from m_materials. A list that arrives while
 * m_loading is true is only stored, and the timer's redraw then shows it. The refresh callback is
 * not called here: openAdjustment() passes it on to the dialog.
 */
#include "views/materials/mymaterials_list_view.h"

#include "routes/navigator.h"
#include "shell/app_context.h"
#include "views/materials/fit.h"
#include "widgets/page_header.h"
#include "widgets/paged_table.h"
#include "widgets/shimmer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

constexpr int kLoadingMs = 1000;
constexpr int kPlaceholderRows = 20;
constexpr int kRowHeight = 35;

QWidget *placeholderRows(QWidget *parent)
{
    auto *rows = new QWidget(parent);
    rows->setObjectName(QStringLiteral("placeholder"));
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    for (int r = 0; r < kPlaceholderRows; ++r) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(24);
        for (int c = 0; c < 4; ++c) {
            auto *bar = new Shimmer(rows, 9);
            // The bar is 35 - 16 = 19 pixels tall; the row's margins of 8 above and 8 below bring
            // it back to 35, the height of a table row.
            bar->setFixedHeight(kRowHeight - 16);
            row->addWidget(bar, 1);
        }
        layout->addLayout(row);
    }
    layout->addStretch();
    return rows;
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setData(Qt::AccessibleTextRole, text);
    return item;
}

} // namespace

MymaterialsListView::MymaterialsListView(AppContext &context, std::function<void()> refresh, QWidget *parent)
    : QWidget(parent), m_context(context), m_refresh(std::move(refresh))
{
    m_stack = new QStackedWidget(this);
    m_placeholder = placeholderRows(m_stack);
    m_table = new QTableWidget(0, 4, m_stack);
    m_table->setObjectName(QStringLiteral("materialsTable"));
    applyPlainTableStyle(m_table);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Quantidade Disponível"),
                                        QStringLiteral("Quantidade Mínima"), QString()});
    m_table->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { font-size: 16pt; }"));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // These two calls must come after the one for the whole header, which would set both columns
    // back to Stretch. The quantities take the width of their contents, while the name and the
    // button share what is left.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_table);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // With `this` as its context the timer is dropped if the view is destroyed within the second,
    // so the lambda never runs on a dead object.
    QTimer::singleShot(kLoadingMs, this, [this] {
        m_loading = false;
        redraw();
    });
    redraw();
}

void MymaterialsListView::setMaterials(QList<Mymaterial> materials)
{
    m_materials = std::move(materials);
    redraw();
}

void MymaterialsListView::redraw()
{
    m_stack->setCurrentWidget(m_loading ? m_placeholder : m_table);
    if (m_loading)
        return;
    // Going through zero rows deletes the old items and cell widgets, so no button bound to a
    // previous supply's id survives into the new list.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_materials.size()));
    // A missing quantity gives an empty cell, which keeps it apart from a real zero, shown as "0".
    auto whole = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QString(); };
    for (int row = 0; row < m_materials.size(); ++row) {
        const Mymaterial &m = m_materials.at(row);
        m_table->setItem(row, 0, cell(m.name.value_or(QString())));
        m_table->setItem(row, 1, cell(whole(m.available)));
        m_table->setItem(row, 2, cell(whole(m.minimumQuantity)));
        const qint64 id = m.id.value_or(0);
        m_table->setCellWidget(row, 3, Fit::adjustCell(QSize(100, 30), [this, id] { openAdjustment(id); }));
    }
}

QPushButton *MymaterialsListView::adjustButton(int row) const
{
    // While the placeholder is shown the table has no rows yet, so the result is nullptr for every
    // row then too.
    QWidget *holder = m_table->cellWidget(row, 3);
    return holder ? holder->findChild<QPushButton *>(QStringLiteral("adjust")) : nullptr;
}

void MymaterialsListView::openAdjustment(qint64 materialId)
{
    if (!m_context.navigator)
        return;
    Fit *fit = Fit::open(m_context, materialId, m_refresh);
    // However the dialog closes, the rows are rebuilt from the list already held; this loads
    // nothing.
    connect(fit, &QDialog::finished, this, &MymaterialsListView::redraw);
}

} // namespace brisqa
