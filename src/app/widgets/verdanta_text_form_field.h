#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace brisqa {

// The outlined login-style text field: 600 x 45 at most, the label inside it (floating above
// the text once there is text or focus), a 2-pixel border in the enabled or the focused
// colour, filled with the fill colour. It asks for the focus when first shown unless another
// such field of the window already has it. A field labelled "Senha" hides its text and
// carries an eye that shows or hides it. Enter runs the action with the text.
class VerdantaTextFormField : public QWidget
{
    Q_OBJECT
public:
    VerdantaTextFormField(const QString &label, const QColor &enabledBorder, const QColor &focusedBorder,
                          const QColor &fill, std::function<void(const QString &)> onEnter = {},
                          QWidget *parent = nullptr);

    QString label() const { return m_labelText; }
    // True while the label sits small above the text (there is text, or the focus).
    bool isLabelFloating() const;
    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }

    bool isTextHidden() const { return m_hidden; }
    // The eye of a "Senha" field (nullptr for every other label).
    QToolButton *toggle() const { return m_toggle; }

signals:
    void textChanged(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void updateLook();

    QString m_labelText;
    QColor m_enabledBorder, m_focusedBorder, m_fill;
    QLineEdit *m_edit;
    class Label;
    Label *m_label;
    QToolButton *m_toggle = nullptr;
    bool m_hidden = true;
    bool m_shownOnce = false;
};

} // namespace brisqa
