#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QTimer;
class QWidget;

namespace brisqa {

// Where the main window opens, and how it finds its place again at the next start.
//
// The first run opens the window at `firstSize`, centred in the free area of the screen, or
// maximised where that area is smaller. The window's geometry is kept in the user's settings
// (QSettings in the user scope, under the application's organisation and name): it is written
// when the window closes and, a moment after the last move or resize, while it is open, and it
// comes back at the next start only where its frame still lies within the free area of some
// connected screen; a geometry that no longer fits (a screen gone, a smaller resolution) gives
// way to the first-run placement.
class WindowGeometry : public QObject
{
    Q_OBJECT
public:
    // Shows the whole login page and suits a counter screen.
    static constexpr QSize firstSize{1280, 800};
    // The smallest window the working screens (the home page and what opens over it) are laid
    // out for.
    static constexpr QSize workingMinimum{1024, 600};
    // How long after the last move or resize the geometry is written.
    static constexpr int saveDelayMs = 500;

    // Watches `window` (a top-level widget), which must outlive this object; a move or resize
    // still waiting to be written is written when this object goes.
    explicit WindowGeometry(QWidget *window, QObject *parent = nullptr);
    ~WindowGeometry() override;

    // Before the window is first shown: the kept geometry where it still fits, else the
    // first-run placement.
    void restore();
    // Writes the window's geometry to the user's settings now.
    void save();

    // The first-run geometry on a screen whose free area is `available`; an empty rectangle
    // when the window is to be maximised there.
    static QRect firstGeometry(const QRect &available);
    // Whether `frame` lies within the free area of a connected screen.
    static bool fitsAScreen(const QRect &frame);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFirstTime();

    QWidget *m_window;
    QTimer *m_saveLater;
};

} // namespace brisqa
