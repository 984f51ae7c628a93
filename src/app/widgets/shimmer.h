#pragma once

#include <QWidget>

namespace brisqa {

// The shimmering placeholder: a grey block with a light band sweeping across it.
class Shimmer : public QWidget
{
    Q_OBJECT
public:
    explicit Shimmer(QWidget *parent = nullptr, int radius = 6);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_radius;
    qreal m_phase = 0;
    int m_timerId = 0;
    void timerEvent(QTimerEvent *) override;
};

} // namespace brisqa
