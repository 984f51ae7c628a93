/*
 * Dialog that collects an expense and hands it over to be posted. The constructor builds the form
 * and then starts loading the categories, which setCategories puts into the drop-down with their
 * ids as item data. On confirmation the values are copied out of the widgets into a detached flow,
 * because the dialog closes without waiting for the result. One flag keeps a dialog from posting
 * twice.
 */
#include "views/cashier/cost_modal.h"

#include "controllers/entry_controller.h"
#include "routes/async_apply.h"
#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"
#include "widgets/money_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {
constexpr int kShownNameLength = 38;
} // namespace

CostModal::CostModal(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("costModal"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("NOVO LANÇAMENTO"), 460, 6);
    // Adds a captioned input at the end of the layout, so the order of the calls below is the
    // order on screen.
    auto field = [this, layout](const QString &caption, QWidget *input) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(input);
        layout->addSpacing(6);
        layout->addWidget(label);
        layout->addWidget(input);
    };
    m_amount = new MoneyField(QStringLiteral("R$ "), QString(), this);
    m_amount->lineEdit()->setAccessibleName(QStringLiteral("Informe um Valor"));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("category"));
    m_category->setPlaceholderText(QStringLiteral("Selecione uma Categoria"));
    m_category->setAccessibleName(QStringLiteral("Informe a categoria"));
    m_category->setMinimumHeight(40);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(QStringLiteral("Observações"));
    m_description->setAccessibleName(QStringLiteral("Informe a descrição"));
    // Without this, Tab would be typed into the text and the keyboard could not move on to the
    // buttons.
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 4 + 16);
    field(QStringLiteral("Informe um Valor"), m_amount);
    field(QStringLiteral("Informe a categoria"), m_category);
    field(QStringLiteral("Informe a descrição"), m_description);
    layout->addSpacing(8);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")},
                                                       {QStringLiteral("Confirmar"), QStringLiteral("confirm"), "raised"}});
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(row.buttons[1], &QPushButton::clicked, this, &CostModal::confirm);
    setFocusProxy(m_amount);

    // Started once the drop-down exists, because the callback fills it.
    applyWhenLoaded<QList<Categorie>>(this, context.api.getCategories(),
                                      [this](QList<Categorie> all) { setCategories(std::move(all)); },
                                      "The entry categories could not be loaded");
}

CostModal *CostModal::open(AppContext &context)
{
    auto *dialog = new CostModal(context, context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

QString CostModal::shownName(const QString &name)
{
    // A name of 38 characters is shown whole; one of 39 is cut to 38 and, with the dots, takes 41.
    return name.size() > kShownNameLength ? name.left(kShownNameLength) + QStringLiteral("...") : name;
}

void CostModal::setCategories(QList<Categorie> categories)
{
    m_categories = std::move(categories);
    // Clearing and refilling can move the current index, and the blocker keeps those steps silent.
    // It covers only the drop-down, so categoriesLoaded still goes out from the dialog.
    const QSignalBlocker quiet(m_category);
    m_category->clear();
    for (const Categorie &c : m_categories) {
        // The id travels with the item, so confirm does not have to look it up by position or by
        // the shortened name. A missing id is stored as 0, the same value as no choice.
        m_category->addItem(shownName(c.name.value_or(QString())), QVariant::fromValue<qlonglong>(c.id.value_or(0)));
        // The tooltip keeps the full name readable when the item's text was cut.
        m_category->setItemData(m_category->count() - 1, c.name.value_or(QString()), Qt::ToolTipRole);
    }
    // No category is preselected: index -1 brings up the placeholder, and confirm reads it as
    // category 0.
    m_category->setCurrentIndex(-1);
    emit categoriesLoaded();
}

void CostModal::confirm()
{
    const std::optional<Money> amount = m_amount->value();
    if (m_sent || !amount)
        return;
    // Set only after the amount has proved readable, so a refused press leaves the dialog ready
    // for another try.
    m_sent = true;
    const qint64 category = m_category->currentIndex() < 0 ? 0 : m_category->currentData().toLongLong();
    const QString description = m_description->toPlainText();
    // The flow receives copies of the values and never reaches back into the dialog, which
    // accept() closes right after.
    startDetachedFlow(m_context.navigator, new EntriesController(m_context),
                      [category, description, amount = *amount](EntriesController *c) {
                          return c->create(category, description, amount);
                      });
    accept();
}

} // namespace brisqa
