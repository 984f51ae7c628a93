#pragma once

#include "widgets/icons.h"

#include <QDialog>
#include <QStringList>

#include <functional>

namespace brisqa {

class Navigator;

// A small warning or question: an icon, a bold title, an optional text (rich text, so a name
// can be bold) and one or more buttons. Each button closes the dialog; the callback receives
// the text of the button pressed, or "" when the dialog closed any other way. The first button
// is the main one: the keyboard starts on it and Enter presses it.
class AlertDialog : public QDialog
{
    Q_OBJECT
public:
    AlertDialog(icons::Kind icon, const QColor &iconColor, const QString &title, const QString &text,
                const QStringList &buttons, QWidget *parent = nullptr);

    static AlertDialog *show(Navigator *nav, icons::Kind icon, const QColor &iconColor, const QString &title,
                             const QString &text, const QStringList &buttons = {QStringLiteral("OK")},
                             std::function<void(const QString &)> onClosed = {});

    // The text of the button that closed it ("" when none did).
    QString choice() const { return m_choice; }

private:
    QString m_choice;
};

} // namespace brisqa
