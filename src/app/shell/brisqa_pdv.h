#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace brisqa {

struct AppContext;
class Navigator;
class PendingSales;
class WindowGeometry;

// The application root: the window titled "Brisqa", the light theme, the pt_BR locale and
// the route table. It shows the route "/" when started and then leaves every change of
// screen to the screens themselves. The client is the host of its window: start() opens it
// where it was at the end of the last run, or at its first-run size (WindowGeometry).
//
// The first screen draws nothing through the theme's stylesheet, so the stylesheet is
// installed once that screen has been painted (or as soon as another route opens, whichever
// comes first): the window appears without waiting for the stylesheet to reach every widget.
class BrisqaPDV : public QObject
{
    Q_OBJECT
public:
    explicit BrisqaPDV(AppContext &context, QObject *parent = nullptr);
    ~BrisqaPDV() override;

    void start();

    QWidget *window() const { return m_window.get(); }
    Navigator *navigator() const { return m_navigator; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &m_context;
    std::unique_ptr<PendingSales> m_pendingSales; // outlives the window and what it shows
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<WindowGeometry> m_geometry; // goes before the window it watches
    Navigator *m_navigator;
    QPointer<QWidget> m_firstPage;
};

} // namespace brisqa
