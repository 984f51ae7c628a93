#pragma once

#include <QAbstractButton>
#include <QColor>

namespace brisqa {

// A text link: the text alone in the link colour, underlined while hovered or focused. It draws
// itself, so it looks the same with or without the theme's stylesheet.
class LinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    LinkButton(const QString &text, const QColor &color, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool event(QEvent *e) override;

private:
    QColor m_color;
};

} // namespace brisqa
