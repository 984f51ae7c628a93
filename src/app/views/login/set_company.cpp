/*
 * Shows the companies as a grid of buttons and applies the one pressed. The constructor preselects
 * an index, a press replaces it through select, and confirmSelection turns it into an id, stores
 * that, starts the change as a detached flow and closes the dialog. The index is the only
 * selection state; it is checked when it is read, not when it is set.
 */
#include "views/login/set_company.h"

#include "controllers/application_controller.h"
#include "routes/detached_flow.h"
#include "shell/app_context.h"
#include "shell/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

CompanySelectionDialog::CompanySelectionDialog(AppContext &context, QList<Company> companies, QWidget *parent)
    : QDialog(parent), m_context(context), m_controller(new ApplicationController(context.api, context.store, this)),
      m_companies(std::move(companies))
{
    setWindowTitle(QStringLiteral("SELECIONE A EMPRESA"));
    setAccessibleName(windowTitle());
    // The stored company is the selection (nothing on screen marks it); else the first.
    const std::optional<qint64> stored = m_controller->getCompanyId();
    // The loop does not start without a stored id. If the stored id is not in the list, m_selected
    // keeps its initial -1 and the fallback below applies.
    for (int i = 0; i < m_companies.size() && stored; ++i)
        if (m_companies[i].id == stored) {
            m_selected = i;
            break;
        }
    if (m_selected < 0 && !m_companies.isEmpty())
        m_selected = 0;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(16);
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    theme::setVariant(title, "dialogTitle");
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    // Up to three columns, as many as the window has room for (it leaves 8 around a dialog).
    const int room = parent ? parent->width() - 16 - layout->contentsMargins().left() - layout->contentsMargins().right() : 3 * 270;
    // A button takes 260 plus a gap of 10, and the last in a row needs no gap, hence the added 10.
    // A parent 800 wide leaves 800 - 16 - 48 = 736, and 746 / 270 gives 2 columns. The inner qMax
    // keeps the upper bound at 1 or more, so that the range is valid for an empty list.
    const int columns = qBound(1, (room + 10) / 270, qMin(3, qMax(1, int(m_companies.size()))));
    for (int i = 0; i < m_companies.size(); ++i) {
        auto *b = new QPushButton(m_companies[i].name.value_or(QString()), this);
        b->setObjectName(QStringLiteral("company%1").arg(i));
        b->setFixedSize(260, 50);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #00374B; color: white; font-size: 16px; border: none; border-radius: 4px; }"
                                        "QPushButton:focus { border: 2px solid #FFB300; }"));
        // The index is captured by value, and select must run first because confirmSelection reads
        // what it sets.
        connect(b, &QPushButton::clicked, this, [this, i] {
            select(i);
            confirmSelection();
        });
        // Fills row by row: with 2 columns, index 3 lands in row 1, column 1.
        grid->addWidget(b, i / columns, i % columns);
    }
    layout->addLayout(grid);
}

// Needs a navigator in the context: its window becomes the parent, whose width decides the number
// of columns.
CompanySelectionDialog *CompanySelectionDialog::open(AppContext &context, QList<Company> companies)
{
    auto *dialog = new CompanySelectionDialog(context, std::move(companies), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

std::optional<qint64> CompanySelectionDialog::selectedCompanyId() const
{
    // Covers both the -1 left by an empty list and an index past the end given to select.
    if (m_selected < 0 || m_selected >= m_companies.size())
        return std::nullopt;
    return m_companies[m_selected].id;
}

void CompanySelectionDialog::select(int index)
{
    m_selected = index;
}

void CompanySelectionDialog::confirmSelection()
{
    const std::optional<qint64> id = selectedCompanyId();
    // With nothing selected, nothing is stored and the dialog stays open.
    if (!id)
        return;
    ApplicationController(m_context.api, m_context.store).setCompanyId(*id);
    // The change runs on after the dialog has closed, on the registered controller.
    startDetachedFlow(m_context.navigator, m_controller, [&context = m_context, id = *id](ApplicationController *c) {
        // Works from the captured context and a copy of the id, not from the dialog's members, so
        // the context must outlive the change.
        return c->changeCompanyAndShow(context, id);
    });
    accept();
}

} // namespace brisqa
