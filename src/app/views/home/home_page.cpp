/*
 * Holds the working screens: a coloured bar on top, the chosen screen in the middle, the status
 * footer below and a menu drawer that slides over them without taking part in the layout. A drawer
 * entry calls onItemTapped, which swaps the body, records the choice in m_selected and restyles
 * the drawer. Styling, letter keys and arrow keys all work from m_entries, so buildDrawer has to
 * fill it before installKeys reads it. The network stream keeps m_online, which dims entries and
 * blocks the online-only screens. signOut resets the window and hands over to a login page.
 */
#include "views/home/home_page.h"

#include "models/company.h"
#include "shell/app_context.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "shell/window_geometry.h"
#include "views/home/footer.h"
#include "views/home/home_screens.h"
#include "views/login/login_page.h"
#include "views/users/change_password_modal.h"
#include "widgets/icons.h"
#include "widgets/network_image.h"
#include "widgets/shortcuts.h"
#include "services/network_service.h"
#include "services/session_store.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace brisqa {

namespace {

constexpr int logoHeight = 50; // 50.4 in the design, on whole pixels

// The dark layer between the page and the open drawer. A press on it runs the given handler, which
// closes the drawer.
class DrawerBarrier : public QWidget
{
public:
    DrawerBarrier(QWidget *parent, std::function<void()> onPress) : QWidget(parent), m_onPress(std::move(onPress))
    {
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background: rgba(0,0,0,138);"));
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // An accepted press goes no further, so the page behind does not react to it as well.
        e->accept();
        m_onPress();
    }

private:
    std::function<void()> m_onPress;
};

} // namespace

HomePage::HomePage(AppContext &context, HomeScreen firstScreen, QWidget *parent)
    : QWidget(parent), m_context(context), m_selected(firstScreen)
{
    setObjectName(QStringLiteral("homePage"));
    setAccessibleName(QStringLiteral("Início"));
    // Through the window's layout this is also the smallest the window can then be made.
    setMinimumSize(WindowGeometry::workingMinimum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Creates m_appBar, so it has to run before the bar is added to the layout.
    buildAppBar();
    layout->addWidget(m_appBar);
    m_bodyHost = new QWidget(this);
    m_bodyHost->setObjectName(QStringLiteral("bodyHost"));
    auto *bodyLayout = new QVBoxLayout(m_bodyHost);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bodyHost, 1);
    m_footer = new CustomFooter(context, this);
    layout->addWidget(m_footer);
    // The drawer and its barrier are children of the page but not in its layout; openDrawer and
    // resizeEvent place them by hand over the rest.
    buildDrawer();
    installKeys();

    m_stream = context.network.connectivityStream();
    connect(m_stream.get(), &ConnectivityStream::online, this, [this](bool online) {
        m_online = online;
        refreshDrawer();
    });
    // Comes last because it needs the body's layout and restyles the drawer's entries.
    onItemTapped(firstScreen);
}

HomePage::~HomePage() = default;

void HomePage::buildAppBar()
{
    const std::optional<Company> company = m_context.store.company();
    // Without a company, or with one that has no colour, an empty text goes to companyColor. The
    // icon colour is then derived from the resulting bar colour, so the two have to be worked out
    // in this order.
    const QColor colour = theme::companyColor(company ? company->primaryColor.value_or(QString()) : QString());
    const QColor iconColour = theme::iconColorOver(colour);
    m_appBar = new QFrame(this);
    m_appBar->setObjectName(QStringLiteral("appBar"));
    m_appBar->setFixedHeight(64);
    // The bar's colour comes from its palette, and a plain child widget paints that background
    // only with this switched on.
    m_appBar->setAutoFillBackground(true);
    QPalette pal = m_appBar->palette();
    pal.setColor(QPalette::Window, colour);
    m_appBar->setPalette(pal);
    m_appBar->setProperty("barColor", colour);
    m_appBar->setProperty("iconColor", iconColour);
    auto *row = new QHBoxLayout(m_appBar);
    row->setContentsMargins(8, 4, 8, 4);
    m_drawerButton = new QToolButton(m_appBar);
    m_drawerButton->setObjectName(QStringLiteral("drawerButton"));
    m_drawerButton->setIcon(icons::icon(icons::Kind::Menu, iconColour, 24));
    m_drawerButton->setIconSize(QSize(24, 24));
    m_drawerButton->setAutoRaise(true);
    m_drawerButton->setAccessibleName(QStringLiteral("Menu"));
    connect(m_drawerButton, &QToolButton::clicked, this, &HomePage::openDrawer);
    row->addWidget(m_drawerButton);
    row->addSpacing(12);

    const QString logoUrl = company ? company->logoUrl.value_or(QString()) : QString();
    if (!logoUrl.isEmpty()) {
        // The company's own logo gets a box three times as wide as it is high, 150 by 50 pixels.
        auto *logo = new NetworkImage(QSize(logoHeight * 3, logoHeight), QStringLiteral(":/assets/images/logo_white.png"), m_appBar);
        logo->setObjectName(QStringLiteral("logo"));
        logo->setUrl(QUrl(logoUrl));
        row->addWidget(logo);
    } else {
        auto *logo = new QLabel(m_appBar);
        logo->setObjectName(QStringLiteral("logo"));
        logo->setProperty("asset", QStringLiteral(":/assets/images/logo_white.png"));
        // The bundled picture is scaled to the same height of 50 and keeps its proportions.
        logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/logo_white.png")).scaledToHeight(logoHeight, Qt::SmoothTransformation));
        row->addWidget(logo);
    }
    row->addStretch();
}

// Makes one drawer button and records it in m_entries. All buttons of the drawer come through
// here, which is what makes them known to the styling and to the keys. A negative iconKind means
// no icon, an empty screen means the entry opens none, and connecting the click is left to the
// caller.
QPushButton *HomePage::addEntry(QVBoxLayout *layout, const QString &text, int iconKind, bool onlineOnly,
                                std::optional<HomeScreen> screen, bool indent)
{
    auto *b = new QPushButton(text, m_drawer);
    b->setObjectName(QStringLiteral("entry"));
    b->setAccessibleName(text);
    if (iconKind >= 0)
        b->setIcon(icons::icon(static_cast<icons::Kind>(iconKind)));
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("indent", indent);
    layout->addWidget(b);
    // The order of this list is the order on screen, which the arrow keys follow.
    m_entries.append(Entry{b, onlineOnly, screen, false});
    return b;
}

void HomePage::buildDrawer()
{
    m_drawerBarrier = new DrawerBarrier(this, [this] { closeDrawer(); });
    m_drawerBarrier->hide();
    m_drawer = new QFrame(this);
    m_drawer->setObjectName(QStringLiteral("drawer"));
    m_drawer->setAccessibleName(QStringLiteral("Menu"));
    m_drawer->setAttribute(Qt::WA_StyledBackground);
    m_drawer->setStyleSheet(QStringLiteral("QFrame#drawer { background: white; }"));
    m_drawer->setFixedWidth(304);
    m_drawer->hide();
    auto *list = new QVBoxLayout(m_drawer);
    list->setContentsMargins(0, 20, 0, 8);
    list->setSpacing(0);

    using K = icons::Kind;
    using S = HomeScreen;
    // Adds an entry that opens a screen and then closes the drawer.
    auto screenEntry = [&](const QString &text, int icon, bool onlineOnly, HomeScreen screen, bool indent = false) {
        QPushButton *b = addEntry(list, text, icon, onlineOnly, screen, indent);
        connect(b, &QPushButton::clicked, this, [this, onlineOnly, screen] {
            // Dimmed entries stay clickable, so the network is checked at the moment of the click.
            // Offline, the click does nothing and the drawer stays open.
            if (onlineOnly && !m_online)
                return;
            onItemTapped(screen);
            closeDrawer();
        });
        return b;
    };
    screenEntry(QStringLiteral("Nova Venda"), int(K::Add), false, S::Sale);
    screenEntry(QStringLiteral("Vendas"), int(K::Cart), true, S::SalesHistory);
    screenEntry(QStringLiteral("Clientes"), int(K::People), true, S::Customers);
    screenEntry(QStringLiteral("Agenda"), int(K::Calendar), true, S::Appointments);
    QPushButton *finances = addEntry(list, QStringLiteral("Financeiro"), int(K::Money), false, std::nullopt);
    // Remembers the position of the entry just added, here 4 after the four screens above. An
    // index stays right while the list still grows, where a reference into it might not.
    const int financesAt = int(m_entries.size()) - 1;
    QPushButton *entries = screenEntry(QStringLiteral("Lançamentos"), -1, true, S::Entries, true);
    QPushButton *cashiers = screenEntry(QStringLiteral("Caixas"), -1, true, S::Cashiers, true);
    QPushButton *reports = addEntry(list, QStringLiteral("Relatórios"), int(K::List), false, std::nullopt);
    const int reportsAt = int(m_entries.size()) - 1;
    QPushButton *report = screenEntry(QStringLiteral("Vendas por Profissional"), -1, true, S::Report, true);
    QPushButton *stock = addEntry(list, QStringLiteral("Estoque"), int(K::Storage), false, std::nullopt);
    const int stockAt = int(m_entries.size()) - 1;
    QPushButton *products = screenEntry(QStringLiteral("Produtos"), -1, false, S::Products, true);
    QPushButton *supplies = screenEntry(QStringLiteral("Insumos"), -1, true, S::Supplies, true);
    QPushButton *profile = addEntry(list, QStringLiteral("Meu Perfil"), int(K::Person), false, std::nullopt);
    const int profileAt = int(m_entries.size()) - 1;
    QPushButton *changePassword = addEntry(list, QStringLiteral("Alterar Senha"), int(K::Lock), false, std::nullopt, true);
    connect(changePassword, &QPushButton::clicked, this, [this] {
        // The drawer closes even when the form cannot open for lack of a network or a navigator.
        closeDrawer();
        if (m_online && m_context.navigator)
            ChangePasswordModal::open(m_context);
    });
    QPushButton *signOutEntry = addEntry(list, QStringLiteral("Sair"), int(K::Exit), false, std::nullopt);
    connect(signOutEntry, &QPushButton::clicked, this, &HomePage::signOut);
    list->addStretch();

    // The groups: their heads open and close their entries.
    auto makeGroup = [&](QPushButton *head, int at, bool dims, QList<QPushButton *> children) {
        // Marks heads that are to look dimmed offline although they can still be opened and
        // closed.
        m_entries[at].dimTitleOnly = dims;
        head->setCheckable(true);
        head->setProperty("group", true);
        // The entries start hidden to match the head, which starts unchecked.
        for (QPushButton *c : children)
            c->hide();
        // The list of children is copied into the handler, because makeGroup's own copy is gone by
        // the time the head is clicked.
        connect(head, &QPushButton::toggled, this, [children](bool open) {
            for (QPushButton *c : children)
                c->setVisible(open);
        });
    };
    makeGroup(finances, financesAt, true, {entries, cashiers});
    makeGroup(reports, reportsAt, true, {report});
    // This head is not dimmed offline, since "Produtos" below it opens without a network.
    makeGroup(stock, stockAt, false, {products, supplies});
    makeGroup(profile, profileAt, true, {changePassword});
    refreshDrawer();
}

// Brings each entry's look in line with m_online and m_selected. It has to run after a change of
// either, and it can be repeated without piling up effects.
void HomePage::refreshDrawer()
{
    for (const Entry &e : std::as_const(m_entries)) {
        const bool dim = !m_online && (e.onlineOnly || e.dimTitleOnly);
        // An empty optional differs from any screen, so group heads, "Alterar Senha" and "Sair"
        // are never highlighted.
        const bool highlighted = e.screen == m_selected;
        const bool indent = e.button->property("indent").toBool();
        // Entries within a group start at 56 pixels instead of 16. When an entry is both selected
        // and dimmed, the grey text wins but the highlighted background stays.
        e.button->setStyleSheet(QStringLiteral(
            "QPushButton { text-align: left; border: none; padding: 12px 16px 12px %1px; font-size: 11pt; color: %2; background: %3; }"
            "QPushButton:focus { background: #E3EEF2; }")
                                    .arg(indent ? 56 : 16)
                                    .arg(dim ? QStringLiteral("#9E9E9E") : (highlighted ? QStringLiteral("#00374B") : QStringLiteral("black")))
                                    .arg(highlighted ? QStringLiteral("#DCE8EC") : QStringLiteral("transparent")));
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(e.button->graphicsEffect());
        // An effect is created only when the entry has none and removed only when it has one. The
        // button owns its effect, and setting a null one deletes it.
        if (dim && !effect) {
            effect = new QGraphicsOpacityEffect(e.button);
            effect->setOpacity(0.5);
            e.button->setGraphicsEffect(effect);
        } else if (!dim && effect) {
            e.button->setGraphicsEffect(nullptr);
        }
        e.button->setProperty("dimmed", dim);
    }
}

void HomePage::installKeys()
{
    // When the drawer is already open these keys do nothing, so the focus does not jump back to
    // the first entry.
    auto open = [this] {
        if (!isDrawerOpen())
            openDrawer();
    };
    ShortcutTable::install(this, {sheetShortcut(this),
                                  {QKeyCombination(Qt::Key_F10), QStringLiteral("Abrir o menu"), open},
                                  {QKeyCombination(Qt::Key_Alt), QStringLiteral("Abrir o menu"), open}});
    // The drawer's letters, each listing the entries it reaches.
    QMap<QChar, QStringList> letters;
    // Entries with the same first letter share one key: C lists "Clientes" and "Caixas". Each text
    // must have at least one character.
    for (const Entry &e : std::as_const(m_entries))
        letters[e.button->text().at(0).toUpper()] << e.button->text();
    QList<Shortcut> keys;
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
        const QChar letter = it.key();
        // Qt's key codes for A to Z equal the codes of the capital letters, so the upper-case
        // letter converts directly; the letter is copied because the handler runs after the loop.
        keys.append({QKeyCombination(Qt::Key(letter.unicode())), it.value().join(QStringLiteral(", ")),
                     [this, letter] { drawerLetter(letter); }});
    }
    keys.append({QKeyCombination(Qt::Key_Up), QStringLiteral("Entrada anterior"), [this] { moveInDrawer(-1); }});
    keys.append({QKeyCombination(Qt::Key_Down), QStringLiteral("Próxima entrada"), [this] { moveInDrawer(1); }});
    keys.append({QKeyCombination(Qt::Key_Escape), QStringLiteral("Fechar o menu"), [this] { closeDrawer(); }});
    // The letters, the arrows and Escape are installed on the drawer, whereas the keys that open
    // it belong to the page.
    ShortcutTable::install(m_drawer, std::move(keys));
}

// The entries not hidden by a closed group, in drawer order. Visibility is asked relative to the
// drawer, so the answer does not depend on the drawer itself being shown.
QList<QPushButton *> HomePage::shownEntries() const
{
    QList<QPushButton *> out;
    for (const Entry &e : m_entries)
        if (e.button->isVisibleTo(m_drawer))
            out << e.button;
    return out;
}

// Clicks the entry when just one shown entry starts with the letter, and otherwise moves the focus
// among those that match. With "Financeiro" closed, C clicks "Clientes"; with it open, "Caixas"
// matches too and C only moves the focus.
void HomePage::drawerLetter(QChar letter)
{
    QList<QPushButton *> matching;
    for (QPushButton *b : shownEntries())
        if (b->text().at(0).toUpper() == letter)
            matching << b;
    if (matching.size() == 1) {
        matching.first()->click();
        return;
    }
    if (matching.isEmpty())
        return;
    // When none of the matches has the focus, at is -1 and the first one gets it. With two matches
    // the focus goes from 0 to 1, and from 1 to 2 % 2 = 0, back to the first.
    const int at = matching.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    matching.at((at + 1) % matching.size())->setFocus(Qt::ShortcutFocusReason);
}

void HomePage::moveInDrawer(int by)
{
    const QList<QPushButton *> entries = shownEntries();
    if (entries.isEmpty())
        return;
    const int at = entries.indexOf(qobject_cast<QPushButton *>(focusWidget()));
    // Without a focused entry either arrow goes to the first one. The ends do not wrap: with all
    // groups closed nine entries are shown, and Down on the last gives qBound(0, 9, 8) = 8.
    const int next = at < 0 ? 0 : qBound(0, at + by, int(entries.size()) - 1);
    entries.at(next)->setFocus(Qt::TabFocusReason);
}

// Finds an entry by its exact text, hidden ones included; nullptr when there is none.
QPushButton *HomePage::drawerEntry(const QString &text) const
{
    for (const Entry &e : m_entries)
        if (e.button->text() == text)
            return e.button;
    return nullptr;
}

void HomePage::openDrawer()
{
    refreshDrawer();
    // Both pieces lie outside the layout, so they are fitted to the page's present size each time
    // the drawer opens.
    m_drawerBarrier->setGeometry(rect());
    m_drawer->setGeometry(0, 0, m_drawer->width(), height());
    m_drawerBarrier->show();
    // The barrier is raised first and the drawer second, which leaves the drawer on top and able
    // to take clicks.
    m_drawerBarrier->raise();
    m_drawer->show();
    m_drawer->raise();
    if (QPushButton *first = drawerEntry(QStringLiteral("Nova Venda")))
        first->setFocus(Qt::OtherFocusReason);
}

void HomePage::closeDrawer()
{
    m_drawer->hide();
    m_drawerBarrier->hide();
}

bool HomePage::isDrawerOpen() const
{
    return m_drawer->isVisible();
}

void HomePage::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A hidden drawer needs no fitting here, as openDrawer sets the geometry again.
    if (m_drawer->isVisible()) {
        m_drawerBarrier->setGeometry(rect());
        m_drawer->setGeometry(0, 0, m_drawer->width(), height());
    }
}

// Replaces the body with the given screen. The constructor uses it for the first screen, when
// there is no old body to remove.
void HomePage::onItemTapped(HomeScreen screen)
{
    m_selected = screen;
    if (m_body) {
        // The old body is hidden at once so that it does not show beside the new one; deleteLater
        // removes it only after control is back in the event loop, so that calls still running in
        // it can finish.
        m_body->hide();
        m_body->deleteLater();
    }
    QWidget *body = nullptr;
    // A value that isHomeScreen does not accept shows the change-password form as the body.
    if (isHomeScreen(screen)) {
        body = makeHomeScreen(screen, m_context);
        if (!body)
            body = new QWidget; // not built yet: an empty body
    } else {
        auto *modal = new ChangePasswordModal(m_context);
        // As a plain widget the form can sit inside the body instead of opening as a window of its
        // own.
        modal->setWindowFlags(Qt::Widget);
        body = modal;
    }
    // A screen that names itself keeps its name; the others get one from the enum's number, such
    // as "screen3".
    body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("screen%1").arg(int(screen)) : body->objectName());
    m_body = body;
    // The keyboard goes to the new screen: to the control it chose (taking the screen into the
    // body clears that choice, so it is read first), else to the screen itself, so that its
    // keys work before anything is clicked.
    QWidget *focus = body->focusWidget();
    // The layout also makes the body a child of m_bodyHost, which owns it from here on.
    m_bodyHost->layout()->addWidget(body);
    body->show();
    (focus ? focus : body)->setFocus(Qt::OtherFocusReason);
    // Moves the highlight to the entry of the new screen, as m_selected has changed.
    refreshDrawer();
}

// Returns the window to a normal state and a small centred size, then replaces all routes with a
// login page.
void HomePage::signOut()
{
    QWidget *w = window();
    // The window must leave full screen, maximized or minimized first, so that the size and
    // position set below apply to a normal window.
    if (w->isFullScreen())
        w->showNormal();
    if (w->isMaximized())
        w->showNormal();
    if (w->isMinimized())
        w->showNormal();
    w->setWindowState(Qt::WindowNoState);
    // The working screens' minimum leaves with them: the login page fits a smaller window.
    w->setMinimumSize(0, 0);
    w->resize(800, 800);
    if (QScreen *screen = w->screen()) {
        const QRect area = screen->availableGeometry();
        // Half of 800 is taken from the centre of the area: for 1920 by 1040 at the origin the
        // centre is (959, 519) and the window goes to (559, 119).
        w->move(area.center() - QPoint(400, 400));
    }
    w->show();
    w->raise();
    w->activateWindow();
    w->setFocus();
    // Stays the last step, because replacing all routes can take this page away as well. The
    // window is taken beforehand, while the page is still inside it.
    if (Navigator *nav = m_context.navigator)
        nav->replaceAll(new LoginPage(m_context));
}

} // namespace brisqa
