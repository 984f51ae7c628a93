#pragma once

#include <QDialog>

#include <functional>

namespace brisqa {

class Navigator;

// The message dialog: a centred title, one text and one outlined button that closes it
// ("Fechar" for failures, "Ok" for confirmations). A tap outside closes it too.
class MessageDialog : public QDialog
{
    Q_OBJECT
public:
    MessageDialog(const QString &title, const QString &text, const QString &button, QWidget *parent = nullptr);

    // Opens a message dialog over the current route of `nav` and returns it; `onClosed` runs
    // once when it closes, however it closes.
    static MessageDialog *show(Navigator *nav, const QString &title, const QString &text,
                               const QString &button, std::function<void()> onClosed = {});
};

// The success card: a modal card that a tap outside does not close, with a green check
// circle and one centred line. After `delayMs` it runs `afterDelay`, which by default closes
// the top route (the card itself, unless the flow opened something over it).
class SuccessCard : public QDialog
{
    Q_OBJECT
public:
    explicit SuccessCard(const QString &text, QWidget *parent = nullptr);

    static SuccessCard *show(Navigator *nav, const QString &text, int delayMs = 2000,
                             std::function<void()> afterDelay = {});
    // The same card, which closes itself after `delayMs` (not whatever may have opened over it
    // meanwhile) and then runs `then`.
    static SuccessCard *showClosing(Navigator *nav, const QString &text, int delayMs = 2000,
                                    std::function<void()> then = {});

protected:
    void keyPressEvent(QKeyEvent *e) override; // Escape does not close it either
};

} // namespace brisqa
