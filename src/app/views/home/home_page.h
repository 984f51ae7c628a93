#pragma once

#include <QList>
#include <QWidget>

#include <memory>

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
// drawer menu, the body showing one screen by number and the status footer.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    HomePage(AppContext &context, int firstScreen, QWidget *parent = nullptr);
    ~HomePage() override;

    int selectedIndex() const { return m_selectedIndex; }
    bool isConnectedToWifi() const { return m_online; }
    // Shows screen n in the body.
    void onItemTapped(int n);

    QWidget *body() const { return m_body; }
    QFrame *appBar() const { return m_appBar; }
    QToolButton *drawerButton() const { return m_drawerButton; }
    CustomFooter *footer() const { return m_footer; }

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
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
        int screen;           // -1 for groups and actions
        bool dimTitleOnly;    // groups that only dim when offline
    };
    void buildAppBar();
    void buildDrawer();
    void refreshDrawer();
    QPushButton *addEntry(QVBoxLayout *layout, const QString &text, int iconKind, bool onlineOnly, int screen, bool indent = false);

    AppContext &m_context;
    int m_selectedIndex;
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
