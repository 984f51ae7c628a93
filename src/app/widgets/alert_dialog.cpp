/*
 * Builds a small message dialog and reports which button closed it. The constructor lays out the
 * icon, the title, the optional text and the buttons; show() also connects the callback and pushes
 * the dialog on the navigator. A button stores its text as the choice and then accepts, and the
 * finished signal passes that choice to the callback.
 */
#include "widgets/alert_dialog.h"

#include "widgets/dialog_frame.h"
#include "routes/navigator.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

AlertDialog::AlertDialog(icons::Kind icon, const QColor &iconColor, const QString &title, const QString &text,
                         const QStringList &buttons, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setAccessibleName(title);
    setMinimumWidth(320);
    setMaximumWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(12);
    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    iconLabel->setProperty("iconColor", iconColor);
    iconLabel->setPixmap(icons::icon(icon, iconColor, 48).pixmap(48, 48));
    layout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    QFont f = titleLabel->font();
    f.setBold(true);
    // The title is 3 points larger than the inherited font, for example 12 for a 9 point font.
    f.setPointSize(f.pointSize() + 3);
    titleLabel->setFont(f);
    layout->addWidget(titleLabel);
    if (!text.isEmpty()) {
        auto *textLabel = new QLabel(text, this);
        textLabel->setObjectName(QStringLiteral("text"));
        // The text is always read as markup, so a literal "<" has to be passed escaped.
        textLabel->setTextFormat(Qt::RichText);
        textLabel->setAlignment(Qt::AlignCenter);
        textLabel->setWordWrap(true);
        layout->addWidget(textLabel);
    }
    QList<DialogButton> texts;
    // The first button is the main one: Enter presses it (or the button Tab moved to).
    for (const QString &b : buttons)
        texts << DialogButton{b, {}, "text", texts.isEmpty()};
    const DialogButtonRow row = dialogButtonRow(this, texts, Qt::AlignHCenter);
    for (QPushButton *button : row.buttons) {
        connect(button, &QPushButton::clicked, this, [this, b = button->text()] {
            // The choice must be set before accept(), which emits finished() at once; the callback
            // would otherwise receive an empty text. Buttons with equal texts cannot be told apart
            // by the callback.
            m_choice = b;
            accept();
        });
    }
    layout->addLayout(row.layout);
    if (!row.buttons.isEmpty())
        setFocusProxy(row.buttons.first());
}

AlertDialog *AlertDialog::show(Navigator *nav, icons::Kind icon, const QColor &iconColor, const QString &title,
                               const QString &text, const QStringList &buttons,
                               std::function<void(const QString &)> onClosed)
{
    auto *dialog = new AlertDialog(icon, iconColor, title, text, buttons, nav->window());
    // The connection is made before the dialog is pushed, so no closing can be missed.
    if (onClosed)
        connect(dialog, &QDialog::finished, dialog, [dialog, onClosed] { onClosed(dialog->choice()); });
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

} // namespace brisqa
