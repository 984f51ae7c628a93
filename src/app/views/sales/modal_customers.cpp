#include "views/sales/modal_customers.h"

#include "widgets/dialog_frame.h"
#include "shell/app_context.h"
#include "routes/async_apply.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/icons.h"
#include "widgets/tap_frame.h"
#include "services/api_service.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

namespace brisqa {

ModalSalesType::ModalSalesType(AppContext &context, Callback onChosen, QWidget *parent)
    : QDialog(parent), m_context(context), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("customerPicker"));
    setAccessibleName(QStringLiteral("Cliente"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar"));
    m_search->setAccessibleName(QStringLiteral("Pesquisar"));
    m_search->addAction(icons::icon(icons::Kind::Search, QColor(0x61, 0x61, 0x61)), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(44);
    layout->addWidget(m_search);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 8, 0);
    m_listLayout->setSpacing(8);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_hint, 1);
    layout->addWidget(m_scroll, 1);

    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("Fechar"), QStringLiteral("close")},
                                                           {QStringLiteral("Remover Cliente"), QStringLiteral("remove"), nullptr},
                                                           {QStringLiteral("Novo Cliente"), QStringLiteral("create"), nullptr}});
    QPushButton *close = buttons.buttons[0];
    QPushButton *remove = buttons.buttons[1];
    QPushButton *create = buttons.buttons[2];
    for (const auto &[b, color] : {std::pair{remove, "#D32F2F"}, std::pair{create, "#388E3C"}})
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 0 16px; }"
                                        "QPushButton:disabled { background: #999999; }").arg(QLatin1String(color)));
    for (QPushButton *b : buttons.buttons)
        b->setMinimumHeight(40);
    // The customer form is not part of the client yet.
    create->setEnabled(false);
    layout->addLayout(buttons.layout);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this] { choose(std::nullopt, QStringLiteral("VENDA BALCÃO")); });
    connect(m_search, &QLineEdit::textChanged, this, &ModalSalesType::searchCustomers);
    buildContent();
    setFocusProxy(m_search);
    m_search->setFocus();
}

ModalSalesType *ModalSalesType::open(AppContext &context, Callback onChosen)
{
    auto *dialog = new ModalSalesType(context, std::move(onChosen), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    dialog->m_search->setFocus();
    return dialog;
}

void ModalSalesType::searchCustomers(const QString &text)
{
    m_searchText = text;
    buildContent();
    if (text.size() <= 2)
        return;
    // Replies are applied in the order they arrive.
    applyWhenLoaded<QList<Customer>>(this, m_context.api.getCustomers(text), [this](QList<Customer> found) {
        m_results = std::move(found);
        buildContent();
        emit resultsChanged();
    }, "Customer search failed");
}

void ModalSalesType::buildContent()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QString hint;
    if (m_searchText.isEmpty())
        hint = QStringLiteral("Digite o Nome Completo, email, telefone ou CPF (sem pontuação) do(a) cliente para pesquisar");
    else if (m_results.isEmpty())
        hint = QStringLiteral("Nenhum resultado encontrado");
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    m_scroll->setVisible(hint.isEmpty());
    if (!hint.isEmpty())
        return;
    for (const Customer &c : m_results)
        m_listLayout->addWidget(entryFor(c));
    m_listLayout->addStretch();
}

QWidget *ModalSalesType::entryFor(const Customer &customer)
{
    // A tap anywhere but on its button chooses the customer.
    auto *entry = new TapFrame(m_list);
    entry->setObjectName(QStringLiteral("customer"));
    entry->setCursor(Qt::PointingHandCursor);
    entry->setStyleSheet(QStringLiteral("#customer { border-bottom: 1px solid #E0E0E0; }"));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 8, 8, 8);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *name = new QLabel(customer.shortName.value_or(QString()), entry);
    name->setObjectName(QStringLiteral("name"));
    name->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    text->addWidget(name);
    const QList<QPair<icons::Kind, QString>> details{
        {icons::Kind::Badge, customer.federalTaxId.value_or(QString())},
        {icons::Kind::Mail, customer.email},
        {icons::Kind::Phone, customer.phone},
    };
    for (const auto &[kind, value] : details) {
        if (value.isEmpty())
            continue;
        auto *line = new QHBoxLayout;
        auto *icon = new QLabel(entry);
        icon->setPixmap(icons::icon(kind, QColor(0x61, 0x61, 0x61), 16).pixmap(16, 16));
        auto *label = new QLabel(value, entry);
        label->setObjectName(QStringLiteral("detail"));
        line->addWidget(icon);
        line->addWidget(label, 1);
        text->addLayout(line);
    }
    row->addLayout(text, 1);
    auto *edit = new QPushButton(QStringLiteral("Editar Cliente"), entry);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setAutoDefault(false);
    theme::setVariant(edit, "outlined");
    // The customer form is not part of the client yet.
    edit->setEnabled(false);
    row->addWidget(edit, 0, Qt::AlignVCenter);
    const std::optional<qint64> id = customer.id;
    const QString chosenName = customer.shortName.value_or(QString());
    connect(entry, &TapFrame::tapped, this, [this, id, chosenName] { choose(id, chosenName); });
    return entry;
}

void ModalSalesType::choose(std::optional<qint64> id, const QString &name)
{
    const Callback callback = m_onChosen;
    accept();
    if (callback)
        callback(id, name);
}

QList<QWidget *> ModalSalesType::entries() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_listLayout->count(); ++i)
        if (QWidget *w = m_listLayout->itemAt(i)->widget())
            out << w;
    return out;
}

QString ModalSalesType::hintText() const
{
    return m_hint->isVisibleTo(this) ? m_hint->text() : QString();
}

} // namespace brisqa
