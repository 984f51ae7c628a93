#pragma once

#include <QObject>

#include <memory>

class QWidget;

namespace brisqa {

struct AppContext;
class Navigator;

// The application root: the window titled "Brisqa", the light theme, the pt_BR locale and
// the route table. It shows the route "/" when started and then leaves every change of
// screen to the screens themselves.
class BrisqaPDV : public QObject
{
    Q_OBJECT
public:
    explicit BrisqaPDV(AppContext &context, QObject *parent = nullptr);
    ~BrisqaPDV() override;

    void start();

    QWidget *window() const { return m_window.get(); }
    Navigator *navigator() const { return m_navigator; }

private:
    AppContext &m_context;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator;
};

} // namespace brisqa
