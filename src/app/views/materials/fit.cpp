/*
 * Builds the stock adjustment form, checks its input and sends the result. Saving reads both
 * fields, shows the messages of the static checks, parses the quantity and only then hands a new
 * controller to a detached flow. A separate timer, not the answer, closes the top route and calls
 * the completion function. The chosen direction lives in one member, which setDirection keeps in
 * step with the look of the two buttons.
 */
#include "views/materials/fit.h"

#include "routes/detached_flow.h"
#include "routes/navigator.h"
#include "shell/app_context.h"
#include "widgets/dialog_frame.h"
#include "widgets/page_header.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace brisqa {

namespace {

constexpr int kCloseDelayMs = 1000;
// Width passed to the dialog's layout; the dialog itself is fixed 48 wider, at 345.
constexpr int kWidth = 297;

// The label starts hidden, so an untouched form shows no message; showError reveals it.
QLabel *errorLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("color: #B00020; font-size: 9pt;"));
    label->hide();
    return label;
}

// An empty text hides the label, so the same call both reports an error and clears an old one.
void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

Fit::Fit(AppContext &context, qint64 itemId, std::function<void()> onDone, QWidget *parent)
    : QDialog(parent), m_context(context), m_itemId(itemId), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("fit"));
    QVBoxLayout *layout = titledDialogLayout(this, QStringLiteral("Novo Ajuste"), kWidth, 8);
    setFixedWidth(kWidth + 48);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Operação"), this), 0, 1, 1, 2);

    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    m_quantity->setPlaceholderText(QStringLiteral("Quantidade"));
    m_quantity->setAccessibleName(QStringLiteral("Quantidade"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Limits typing to digits, commas and points in any order, so "2,5" can be entered; whether
    // the text is a whole number is decided in wholeQuantity. The validator is a child of the
    // field and is deleted with it.
    m_quantity->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.]*")), m_quantity));
    m_quantity->setMinimumHeight(40);
    grid->addWidget(m_quantity, 1, 0);

    m_entry = new QPushButton(QStringLiteral("Entrada"), this);
    m_entry->setObjectName(QStringLiteral("entry"));
    m_exit = new QPushButton(QStringLiteral("Saída"), this);
    m_exit->setObjectName(QStringLiteral("exit"));
    for (QPushButton *b : {m_entry, m_exit}) {
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
    }
    grid->addWidget(m_entry, 1, 1);
    grid->addWidget(m_exit, 1, 2);
    connect(m_entry, &QPushButton::clicked, this, [this] { setDirection(Direction::Entry); });
    connect(m_exit, &QPushButton::clicked, this, [this] { setDirection(Direction::Exit); });
    m_quantityError = errorLabel(this, "quantityError");
    grid->addWidget(m_quantityError, 2, 0, 1, 3);
    layout->addLayout(grid);

    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    m_reason->setPlaceholderText(QStringLiteral("Motivo / Razão"));
    m_reason->setAccessibleName(QStringLiteral("Motivo / Razão"));
    m_reason->setMinimumHeight(40);
    layout->addWidget(m_reason);
    m_reasonError = errorLabel(this, "reasonError");
    layout->addWidget(m_reasonError);

    // The buttons are used below by position, 0 for cancel and 1 for save, so reordering these
    // entries means changing the indexes too. They are given no handler here and are connected
    // below.
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("CANCELAR"), QStringLiteral("cancel"), nullptr},
                                                       {QStringLiteral("SALVAR"), QStringLiteral("save"), nullptr}});
    row.buttons[0]->setStyleSheet(QStringLiteral("QPushButton { color: #D32F2F; border: none; background: transparent; font-weight: 600; padding: 6px 8px; }"
                                                 "QPushButton:focus { text-decoration: underline; }"));
    row.buttons[1]->setStyleSheet(QStringLiteral("QPushButton { color: black; border: none; background: transparent; font-weight: 600; padding: 6px 8px; }"
                                                 "QPushButton:focus { text-decoration: underline; }"));
    m_save = row.buttons[1];
    layout->addLayout(row.layout);
    connect(row.buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &Fit::save);

    // The member already starts as Entry; this call is what gives the two buttons their first
    // colours and `selected` properties.
    setDirection(Direction::Entry);
    m_quantity->setFocus();
    // Focus given to the dialog itself is passed on to the quantity field.
    setFocusProxy(m_quantity);
}

// Needs a navigator in the context, as its window becomes the parent. The dialog returned has
// already been pushed.
Fit *Fit::open(AppContext &context, qint64 itemId, std::function<void()> onDone)
{
    auto *dialog = new Fit(context, itemId, std::move(onDone), context.navigator->window());
    context.navigator->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

// The button is also the connection's context object, so the moved-in callback is released
// together with it.
QWidget *Fit::adjustCell(const QSize &size, std::function<void()> open)
{
    QPushButton *adjust = outlinedButton(QStringLiteral("AJUSTE"), size.width(), size.height(), nullptr);
    adjust->setObjectName(QStringLiteral("adjust"));
    QObject::connect(adjust, &QPushButton::clicked, adjust, std::move(open));
    return rightAlignedCell(adjust);
}

// Tests only for an empty text: "2,5" passes here and is left to wholeQuantity.
QString Fit::quantityError(const QString &quantity)
{
    return quantity.isEmpty() ? QStringLiteral("Digite a quantidade.") : QString();
}

QString Fit::reasonError(const QString &reason)
{
    return reason.isEmpty() ? QStringLiteral("Digite o motivo / razão.") : QString();
}

std::optional<qint64> Fit::wholeQuantity(const QString &quantity)
{
    for (QChar c : quantity) {
        // isDigit also accepts the digits of other scripts; those lie above '9' in Unicode, so the
        // second test leaves just 0 to 9. Signs, spaces, commas and points are refused as well.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    bool ok = false;
    // The conversion still fails for an empty text, which skips the loop above, and for a number
    // too large for 64 bits, such as 9223372036854775808. Leading zeros are accepted: "007" gives
    // 7.
    const qint64 value = quantity.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Restyles both buttons on each call, so that the chosen one is green or red and the other grey,
// whichever was active before.
void Fit::setDirection(Direction direction)
{
    m_direction = direction;
    const QString look = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 6px 10px; font-weight: 600; }"
                                        "QPushButton:focus { border: 2px solid #FFB300; }");
    m_entry->setStyleSheet(look.arg(direction == Direction::Entry ? QStringLiteral("#4CAF50") : QStringLiteral("#9E9E9E")));
    m_exit->setStyleSheet(look.arg(direction == Direction::Exit ? QStringLiteral("#F44336") : QStringLiteral("#9E9E9E")));
    // Mirrors the choice as a dynamic property, which can be read from a button without parsing
    // its style sheet.
    m_entry->setProperty("selected", direction == Direction::Entry);
    m_exit->setProperty("selected", direction == Direction::Exit);
}

// isHidden reports the label's own flag, not whether it is on screen, so the answer is also right
// while the dialog is not shown; isVisible would be false then.
QString Fit::quantityErrorShown() const
{
    return m_quantityError->isHidden() ? QString() : m_quantityError->text();
}

QString Fit::reasonErrorShown() const
{
    return m_reasonError->isHidden() ? QString() : m_reasonError->text();
}

void Fit::save()
{
    // One adjustment per dialog: a second press while the first one is on its way would move
    // the stock twice.
    if (m_sent)
        return;
    const QString quantityText = m_quantity->text();
    const QString reasonText = m_reason->text();
    // Both labels are updated before the return below, so one press reports both fields and clears
    // the message of a field that has been corrected.
    showError(m_quantityError, quantityError(quantityText));
    showError(m_reasonError, reasonError(reasonText));
    if (!quantityError(quantityText).isEmpty() || !reasonError(reasonText).isEmpty())
        return;
    // Only digits get through, so the value is never negative: the direction, not a sign, tells an
    // entry from an exit.
    const std::optional<qint64> quantity = wholeQuantity(quantityText);
    if (!quantity)
        return;
    Navigator *nav = m_context.navigator;
    if (!nav)
        return;
    // Set only after the checks above have passed, so a refused attempt can be corrected and saved
    // again. Once set, it stays set for the life of the dialog.
    m_sent = true;
    m_save->setEnabled(false);
    // The flow gets copies of the id, trimmed reason, direction and quantity, so it does not read
    // the dialog's fields after this point and the dialog may close before the answer.
    startDetachedFlow(nav, new AdjustController(m_context),
                      [id = m_itemId, reason = reasonText.trimmed(), direction = m_direction, q = *quantity](AdjustController *c) {
                          return c->create(id, reason, direction, q);
                      });
    // The top route closes a second later, whatever it is then (this dialog, or the outcome
    // shown over it), and the list behind reloads.
    QTimer::singleShot(kCloseDelayMs, nav, [nav, onDone = m_onDone] {
        // The navigator is the timer's context, so nothing runs if it is deleted first. The route
        // is popped before onDone runs, and onDone is a copy, so calling it does not depend on the
        // dialog surviving the pop.
        nav->pop();
        if (onDone)
            onDone();
    });
}

} // namespace brisqa
