#pragma once

#include "views/home/home_screens.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace brisqa {

struct AppContext;
class ConnectivityStream;
class CustomFooter;

// The frame of the working screens: the app bar in the company's colour with its logo, the
// drawer menu, the body showing one screen and the status footer.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    HomePage(AppContext &context, HomeScreen firstScreen, QWidget *parent = nullptr);
    ~HomePage() override;

    // The number of the screen in the body (HomeScreen's value); the drawer highlights its entry.
    int selectedIndex() const { return int(m_selected); }
    bool isConnectedToWifi() const { return m_online; }
    // Shows that screen in the body.
    void onItemTapped(HomeScreen screen);

    QWidget *body() const { return m_body; }
    QFrame *appBar() const { return m_appBar; }
    QToolButton *drawerButton() const { return m_drawerButton; }
    CustomFooter *footer() const { return m_footer; }

    // F10 or Alt opens the drawer. Open, its entries take their first letters (a letter shared
    // by several entries moves among them), the arrows move between entries and Escape closes it
    // (Enter presses the entry in focus, as on any button).
    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    QFrame *drawer() const { return m_drawer; }
    // A drawer entry by its text ("Vendas", "Financeiro", "Sair", ...).
    QPushButton *drawerEntry(const QString &text) const;

    // "Sair": the window leaves full-screen, maximised and minimised states, is sized 800 x 800,
    // centred, shown and focused, and a new login page replaces every route.
    void signOut();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    struct Entry {
        QPushButton *button;
        bool onlineOnly;
        std::optional<HomeScreen> screen; // none for groups and actions
        bool dimTitleOnly;    // groups that only dim when offline
    };
    void buildAppBar();
    void buildDrawer();
    void refreshDrawer();
    void installKeys();
    // The drawer's entries shown now, in order.
    QList<QPushButton *> shownEntries() const;
    // The entries starting with `letter`: the only one is pressed, else the focus moves to the
    // next of them.
    void drawerLetter(QChar letter);
    void moveInDrawer(int by);
    QPushButton *addEntry(QVBoxLayout *layout, const QString &text, int iconKind, bool onlineOnly,
                          std::optional<HomeScreen> screen, bool indent = false);

    AppContext &m_context;
    HomeScreen m_selected;
    bool m_online = true;
    std::unique_ptr<ConnectivityStream> m_stream;
    QFrame *m_appBar = nullptr;
    QToolButton *m_drawerButton = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_bodyHost = nullptr;
    CustomFooter *m_footer = nullptr;
    QWidget *m_drawerBarrier = nullptr;
    QFrame *m_drawer = nullptr;
    QList<Entry> m_entries;
};

} // namespace brisqa
