#pragma once

#include <QImage>
#include <QWidget>

namespace brisqa {

// Draws a picture centred, scaled to the widget's height with its proportions kept. Unlike a
// label it never turns the picture into a pixmap, so a read-only image is drawn where it lies.
class ImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageView(QImage image, QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
};

} // namespace brisqa
