/*
 * Builds a dialog around one text field and decides whether its content may be handed on. The
 * button and the Enter key both lead to confirm(), which asks the subclass through refusal() and
 * either shows the reason or calls deliver() and closes. Subclasses add a prefix or extra rows
 * after this constructor has run, since both go into layouts created here.
 */
#include "views/sales/value_entry_dialog.h"

#include "widgets/dialog_frame.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

ValueEntryDialog::ValueEntryDialog(const QString &title, const QString &line, const QString &suffix, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(420);
    auto *layout = m_layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    theme::setVariant(titleLabel, "dialogTitle");
    auto *lineLabel = new QLabel(line, this);
    lineLabel->setObjectName(QStringLiteral("line"));
    lineLabel->setHidden(line.isEmpty());

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("field"));
    // The help line names the field for screen readers, even though its label is hidden when the
    // line is empty.
    m_field->setAccessibleName(line);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setMinimumHeight(56);
    QFont big = m_field->font();
    big.setPointSize(24);
    m_field->setFont(big);
    auto *fieldRow = m_fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    fieldRow->addWidget(m_field, 1);
    if (!suffix.isEmpty()) {
        auto *suffixLabel = new QLabel(suffix, this);
        suffixLabel->setObjectName(QStringLiteral("suffix"));
        QFont f = suffixLabel->font();
        f.setPointSize(18);
        suffixLabel->setFont(f);
        fieldRow->addWidget(suffixLabel);
    }

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setStyleSheet(QStringLiteral("color: #B00020;"));
    // The line keeps its room while empty, so that the dialog does not need to grow.
    m_error->setMinimumHeight(m_error->fontMetrics().height());

    // Enter is handled by the field itself, so no button is the dialog's default.
    const DialogButtonRow buttons = dialogButtonRow(this, {{QStringLiteral("FECHAR"), QStringLiteral("close"), "grey"},
                                                           {QStringLiteral("CONFIRMAR"), QStringLiteral("confirm"), "raised"}});
    // The indexes follow the order of the list passed above: 0 closes, 1 confirms.
    m_close = buttons.buttons[0];
    m_confirm = buttons.buttons[1];

    layout->addWidget(titleLabel);
    layout->addWidget(lineLabel);
    layout->addLayout(fieldRow);
    layout->addWidget(m_error);
    layout->addLayout(buttons.layout);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ValueEntryDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &ValueEntryDialog::confirm);
    m_field->setFocus();
    // Focus given to the dialog as a whole goes to the field, so typing can start at once.
    setFocusProxy(m_field);
}

QString ValueEntryDialog::errorText() const
{
    return m_error->text();
}

// Counting at each call keeps rows in call order: with five items the first row goes in at 4, and
// the next one at 5, below it.
void ValueEntryDialog::addRowAboveButtons(QLayout *row)
{
    // The buttons are the last item of the layout.
    m_layout->insertLayout(m_layout->count() - 1, row);
}

void ValueEntryDialog::setPrefix(const QString &prefix)
{
    auto *label = new QLabel(prefix, this);
    label->setObjectName(QStringLiteral("prefix"));
    QFont f = label->font();
    f.setPointSize(18);
    label->setFont(f);
    m_fieldRow->insertWidget(0, label);
}

// Unless a subclass overrides this, any non-empty text is accepted, blanks included.
QString ValueEntryDialog::refusal(const QString &) const
{
    return {};
}

void ValueEntryDialog::confirm()
{
    const QString text = m_field->text();
    // An empty text is settled here, so refusal() overrides need not handle it. It is stopped by
    // m_emptyText being non-empty; setting that to an empty string would let it through to
    // deliver().
    const QString refused = text.isEmpty() ? m_emptyText : refusal(text);
    if (!refused.isEmpty()) {
        m_error->setText(refused);
        return;
    }
    // Delivery comes before closing, so an override still runs with the dialog open.
    deliver(text);
    accept();
}

} // namespace brisqa
