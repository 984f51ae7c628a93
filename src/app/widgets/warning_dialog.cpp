/*
 * Stacks an icon, a word-wrapped bold text and an OK button in a dialog, and opens it through the
 * navigator. The text serves as window title and accessible name too. OK accepts the dialog, and
 * show pushes it with Outside::Closes.
 */
#include "widgets/warning_dialog.h"

#include "widgets/dialog_frame.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brisqa {

WarningDialog::WarningDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(text);
    setAccessibleName(text);
    setMinimumWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(16);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(icons::icon(icons::Kind::CloseCircle, QColor::fromRgba(0xFFF44336), 48).pixmap(48, 48));
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    const DialogButtonRow row = dialogButtonRow(this, {{QStringLiteral("OK"), QStringLiteral("button"), "text", true}});
    QPushButton *ok = row.buttons[0];
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addLayout(row.layout);
    // Focus given to the dialog lands on OK.
    setFocusProxy(ok);
}

QString WarningDialog::text() const
{
    // The label itself holds the text, so this lookup relies on the object name "text" set in the
    // constructor; without a match findChild would return nullptr.
    return findChild<QLabel *>(QStringLiteral("text"))->text();
}

// `nav` is dereferenced at once and must not be null. The returned pointer is the dialog just
// pushed.
WarningDialog *WarningDialog::show(Navigator *nav, const QString &text)
{
    auto *dialog = new WarningDialog(text, nav->window());
    nav->push(dialog, Navigator::Outside::Closes);
    return dialog;
}

} // namespace brisqa
