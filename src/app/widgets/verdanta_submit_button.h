#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

class QTimer;

namespace brisqa {

// The wide raised button: 600 x 35 at most, filled with `primaryColor`, showing a text or,
// while busy, a progress indicator. Without an action it is disabled, filled with the
// disabled colour, and ignores presses.
class VerdantaSubmitButton : public QPushButton
{
    Q_OBJECT
public:
    VerdantaSubmitButton(std::function<void()> action, const QString &text, const QColor &primaryColor,
                         const QColor &disabledColor, const QColor &textColor = Qt::white, QWidget *parent = nullptr);

    // nullptr/empty disables the button.
    void setAction(std::function<void()> action);
    // The progress indicator in place of the text.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    std::function<void()> m_action;
    QString m_text;
    QColor m_primary, m_disabled, m_textColor;
    bool m_busy = false;
    int m_angle = 0;
    QTimer *m_spin;
};

} // namespace brisqa
