// The counter's sale as assistive technology sees it: the client program runs on its own X
// display with its accessibility tree exported on the AT-SPI bus, and this test, a separate
// process, finds every control the sale touches by its accessible name and role over D-Bus,
// presses buttons through their actions and types through X to the focused window. The sale
// must reach the sandbox.
#include "sandbox/sandbox_fixture.h"
#include "seed.h"

#include "models/money.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

// An accessible object on the AT-SPI bus: the bus name of its application and its path.
struct AccessibleRef {
    QString service;
    QDBusObjectPath path;
};
Q_DECLARE_METATYPE(AccessibleRef)

QDBusArgument &operator<<(QDBusArgument &out, const AccessibleRef &ref)
{
    out.beginStructure();
    out << ref.service << ref.path;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, AccessibleRef &ref)
{
    in.beginStructure();
    in >> ref.service >> ref.path;
    in.endStructure();
    return in;
}

using namespace brisqa;
using sandbox::testing::Served;

namespace {

constexpr int kWaitMs = 20000;

const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kRegistry = QStringLiteral("/usr/libexec/at-spi2-registryd");

// AT-SPI roles (the Accessibility.Role enumeration of the bus protocol).
enum Role : uint {
    Dialog = 16,
    PasswordText = 40,
    PushButton = 43,
    Table = 55,
    Text = 61,
};

// AT-SPI states, as bit numbers of the state set.
enum State : int {
    Enabled = 8,
    Focused = 12,
    Sensitive = 24,
    Showing = 25,
    Visible = 30,
};

// The children this test starts, in one process group of their own: stopping the group ends
// them and whatever they started (the accessibility bus, an activated registry). Each child
// also dies with this process, should the test itself be killed.
class ProcessGroup
{
public:
    ~ProcessGroup() { stop(); }

    QProcess *start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                    bool forwardErrors = false)
    {
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(arguments);
        process->setProcessEnvironment(environment);
        process->setStandardInputFile(QProcess::nullDevice());
        if (forwardErrors)
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        else
            process->setStandardErrorFile(QProcess::nullDevice());
        const pid_t group = m_group;
        process->setChildProcessModifier([group] {
            ::setpgid(0, group);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        process->start();
        if (!process->waitForStarted(5000))
            return nullptr;
        if (m_group == 0)
            m_group = static_cast<pid_t>(process->processId());
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    void stop()
    {
        if (m_group == 0)
            return;
        ::kill(-m_group, SIGTERM);
        for (auto &p : m_processes)
            if (!p->waitForFinished(3000))
                break;
        ::kill(-m_group, SIGKILL);
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(1000);
        }
        m_processes.clear();
        m_group = 0;
    }

private:
    pid_t m_group = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The first line a child writes on its output (an address, a display number).
QString firstLine(QProcess *process)
{
    if (!process)
        return {};
    if (!QTest::qWaitFor([process] { return process->canReadLine(); }, kWaitMs))
        return {};
    return QString::fromUtf8(process->readLine()).trimmed();
}

// Reading and acting on the accessibility tree over the AT-SPI bus. Every call is synchronous
// and short; an object that went away answers nothing, which the callers treat as "not there".
class AtSpi
{
public:
    explicit AtSpi(QDBusConnection bus) : m_bus(std::move(bus)) {}

    static AccessibleRef desktop()
    {
        return {QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    }

    QString name(const AccessibleRef &ref) const { return property(ref, QStringLiteral("Name")).toString(); }
    QString description(const AccessibleRef &ref) const { return property(ref, QStringLiteral("Description")).toString(); }
    uint role(const AccessibleRef &ref) const { return first(accessible(ref, QStringLiteral("GetRole"))).toUInt(); }
    QString roleName(const AccessibleRef &ref) const
    {
        return first(accessible(ref, QStringLiteral("GetRoleName"))).toString();
    }
    QList<AccessibleRef> children(const AccessibleRef &ref) const
    {
        const QDBusMessage reply = accessible(ref, QStringLiteral("GetChildren"));
        return reply.arguments().isEmpty() ? QList<AccessibleRef>() : qdbus_cast<QList<AccessibleRef>>(reply.arguments().first());
    }
    bool has(const AccessibleRef &ref, State state) const
    {
        const QDBusMessage reply = accessible(ref, QStringLiteral("GetState"));
        if (reply.arguments().isEmpty())
            return false;
        const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().first());
        const int word = int(state) / 32;
        return word < words.size() && (words.at(word) >> (int(state) % 32) & 1u);
    }
    // The whole text of an object with the Text interface.
    QString text(const AccessibleRef &ref) const
    {
        return first(call(ref, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1})).toString();
    }
    int selections(const AccessibleRef &ref) const
    {
        return first(call(ref, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetNSelections"))).toInt();
    }
    int rows(const AccessibleRef &ref) const { return property(ref, QStringLiteral("NRows"), QStringLiteral("org.a11y.atspi.Table")).toInt(); }

    // The names of the object's actions, in their order.
    QStringList actions(const AccessibleRef &ref) const
    {
        const QDBusMessage reply = call(ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
        QStringList names;
        if (reply.arguments().isEmpty())
            return names;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString name, description, keys;
            list.beginStructure();
            list >> name >> description >> keys;
            list.endStructure();
            names << name;
        }
        list.endArray();
        return names;
    }
    bool doAction(const AccessibleRef &ref, const QString &action) const
    {
        const int index = int(actions(ref).indexOf(action));
        if (index < 0)
            return false;
        return first(call(ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {index})).toBool();
    }

    // The first shown object under `root` (itself included), depth first, that `match` accepts;
    // hidden branches are not entered.
    std::optional<AccessibleRef> find(const AccessibleRef &root, const std::function<bool(const AccessibleRef &)> &match) const
    {
        if (!has(root, Visible) || !has(root, Showing))
            return std::nullopt;
        if (match(root))
            return root;
        for (const AccessibleRef &child : children(root))
            if (auto found = find(child, match))
                return found;
        return std::nullopt;
    }
    std::optional<AccessibleRef> find(const AccessibleRef &root, uint role, const QString &name) const
    {
        return find(root, [this, role, name](const AccessibleRef &r) { return AtSpi::role(r) == role && AtSpi::name(r) == name; });
    }
    // Whether `root` or an object under it has the keyboard focus (a table's focus is on its
    // current cell).
    bool focusWithin(const AccessibleRef &root) const
    {
        return find(root, [this](const AccessibleRef &r) { return has(r, Focused); }).has_value();
    }
    // The same, waiting for it to show.
    std::optional<AccessibleRef> waitFor(const AccessibleRef &root, uint role, const QString &name) const
    {
        std::optional<AccessibleRef> found;
        if (!QTest::qWaitFor([&] { return (found = find(root, role, name)).has_value(); }, kWaitMs))
            return std::nullopt;
        return found;
    }

private:
    QDBusMessage call(const AccessibleRef &ref, const QString &interface, const QString &method,
                      const QVariantList &arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, method);
        message.setArguments(arguments);
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage ? reply : QDBusMessage();
    }
    QDBusMessage accessible(const AccessibleRef &ref, const QString &method) const
    {
        return call(ref, QStringLiteral("org.a11y.atspi.Accessible"), method);
    }
    QVariant property(const AccessibleRef &ref, const QString &name,
                      const QString &interface = QStringLiteral("org.a11y.atspi.Accessible")) const
    {
        return first(call(ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name}))
            .value<QDBusVariant>()
            .variant();
    }
    static QVariant first(const QDBusMessage &reply) { return reply.arguments().value(0); }

    QDBusConnection m_bus;
};

// A demo product to sell: in stock, sold by the unit, named in plain ASCII (typed through X).
struct Product {
    qint64 id = 0;
    QString name;
    Money price;
};

std::optional<Product> productToSell(Served &served, std::int64_t companyId)
{
    for (const auto &row : served.db().rows("SELECT id, name, price_cents FROM items WHERE company_id = ? AND type = 'Product' "
                                            "AND weighed = 0 AND available >= 3 ORDER BY id",
                                            {companyId})) {
        const QString name = QString::fromStdString(row["name"].get<std::string>());
        if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            return Product{row["id"].get<qint64>(), name, Money::fromCents(row["price_cents"].get<qint64>())};
    }
    return std::nullopt;
}

// A session bus of the test's own: nothing is started on demand, so the only services on it
// are those the test starts.
QByteArray sessionBusConfig(const QString &folder, const QString &servicesFolder)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:dir=%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <servicedir>%2</servicedir>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(folder, servicesFolder)
        .toUtf8();
}

bool nameOwned(const QDBusConnection &bus, const QString &name)
{
    return QTest::qWaitFor([&] { return bus.isConnected() && bus.interface()->isServiceRegistered(name).value(); }, kWaitMs);
}

} // namespace

class AtSpiEndToEndTest : public QObject
{
    Q_OBJECT

    QProcessEnvironment environment;

    // Runs xdotool on the test's display; whether it succeeded, and what it printed.
    bool xdotool(const QStringList &arguments, QString *output = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(QStringLiteral("xdotool"), arguments);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool key(const QString &name) { return xdotool({QStringLiteral("key"), name}); }
    bool type(const QString &text) { return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text}); }

private slots:
    void initTestCase()
    {
        qDBusRegisterMetaType<AccessibleRef>();
        qDBusRegisterMetaType<QList<AccessibleRef>>();
        for (const char *program : {"dbus-daemon", "Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program))));
        for (const QString &program : {kBusLauncher, kRegistry})
            if (!QFileInfo(program).isExecutable())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (at-spi2-core)").arg(program)));
    }

    // Sign in, F2, the product's name, Enter, F9, the amount, F1 (the first method), Enter: the
    // sandbox holds the sale, and every control on the way answered to its name and role.
    void wholeSaleThroughTheAccessibilityBus()
    {
        // The back end, with a cashier open for the operator of one company.
        Served served;
        auto session = served.session();
        QCOMPARE(session.signIn(sandbox::kDemoEmailOneCompany, sandbox::kDemoPassword).status, 201);
        const std::int64_t cashierId = sandbox::testing::openCashier(session);
        QVERIFY(cashierId > 0);
        const std::optional<Product> product = productToSell(served, session.companyId);
        QVERIFY(product);

        // The client's copy with its deployment settings beside it, and a home of its own.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QDir dir(scratch.path());
        for (const char *folder : {"app", "home", "runtime", "services", "bus"})
            QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString client = dir.filePath(QStringLiteral("app/brisqa-pdv"));
        QVERIFY(QFile::copy(QStringLiteral(BRISQA_CLIENT_EXE), client));
        {
            QFile ini(dir.filePath(QStringLiteral("app/deployment.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            const QByteArray address = "http://127.0.0.1:" + QByteArray::number(served.port());
            ini.write("[deployment]\nservice_base_address=" + address + "\npostcode_base_address=" + address
                      + "\nprinter=preview\n");
        }
        {
            QFile config(dir.filePath(QStringLiteral("session.conf")));
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(sessionBusConfig(dir.filePath(QStringLiteral("bus")), dir.filePath(QStringLiteral("services"))));
        }

        environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY",
                                 "XAUTHORITY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.remove(QString::fromLatin1(name));
        const QString home = dir.filePath(QStringLiteral("home"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));

        ProcessGroup group; // stopped on every way out of this test
        const QString busAddress = firstLine(group.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--config-file=") + dir.filePath(QStringLiteral("session.conf")), QStringLiteral("--nofork"),
             QStringLiteral("--print-address=1")},
            environment));
        QVERIFY2(!busAddress.isEmpty(), "the session bus did not start");
        const QString display = firstLine(group.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
             QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")},
            environment));
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + display);

        // The accessibility bus, found the way every toolkit finds it, and its registry.
        QVERIFY(group.start(kBusLauncher, {QStringLiteral("--launch-immediately")}, environment));
        const QDBusConnection sessionBus = QDBusConnection::connectToBus(busAddress, QStringLiteral("atspi-test-session"));
        QVERIFY(nameOwned(sessionBus, QStringLiteral("org.a11y.Bus")));
        const QDBusMessage busReply = sessionBus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        QCOMPARE(busReply.type(), QDBusMessage::ReplyMessage);
        const QString a11yAddress = busReply.arguments().value(0).toString();
        QVERIFY(!a11yAddress.isEmpty());
        const QDBusConnection a11yBus = QDBusConnection::connectToBus(a11yAddress, QStringLiteral("atspi-test-a11y"));
        QVERIFY2(a11yBus.isConnected(), qPrintable(a11yBus.lastError().message()));
        QVERIFY(group.start(kRegistry, {}, environment));
        QVERIFY(nameOwned(a11yBus, QStringLiteral("org.a11y.atspi.Registry")));
        const AtSpi atspi(a11yBus);

        // The client itself, on X with its tree exported.
        QProcessEnvironment clientEnvironment = environment;
        clientEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        clientEnvironment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QProcess *clientProcess = group.start(client, {}, clientEnvironment, true);
        QVERIFY(clientProcess);
        std::optional<AccessibleRef> app;
        QVERIFY2(QTest::qWaitFor([&] {
                     for (const AccessibleRef &a : atspi.children(AtSpi::desktop()))
                         if (atspi.name(a) == QLatin1String("BrisqaPDV"))
                             app = a;
                     return app.has_value();
                 }, kWaitMs),
                 "the client did not show on the accessibility bus");
        QCOMPARE(atspi.roleName(*app), QStringLiteral("application"));

        // Its window takes the X keyboard focus (no window manager gives it).
        QString window;
        QVERIFY(QTest::qWaitFor([&] {
            return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                            QString::number(clientProcess->processId())},
                           &window)
                && !window.isEmpty();
        }, kWaitMs));
        window = window.section(QLatin1Char('\n'), 0, 0);
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));

        // Sign in: the fields by their names, the button pressed through its action.
        const auto user = atspi.waitFor(*app, Text, QStringLiteral("Usuário"));
        QVERIFY2(user, "no text field \"Usuário\"");
        const auto password = atspi.find(*app, PasswordText, QStringLiteral("Senha"));
        QVERIFY2(password, "no password field \"Senha\"");
        const auto enter = atspi.find(*app, PushButton, QStringLiteral("Entrar"));
        QVERIFY2(enter, "no push button \"Entrar\"");
        QVERIFY(QTest::qWaitFor([&] { return atspi.has(*user, Focused); }, kWaitMs));
        QVERIFY(type(QString::fromLatin1(sandbox::kDemoEmailOneCompany)));
        QTRY_COMPARE_WITH_TIMEOUT(atspi.text(*user), QString::fromLatin1(sandbox::kDemoEmailOneCompany), kWaitMs);
        QVERIFY(atspi.doAction(*password, QStringLiteral("SetFocus")));
        QVERIFY(QTest::qWaitFor([&] { return atspi.has(*password, Focused); }, kWaitMs));
        QVERIFY(type(QString::fromLatin1(sandbox::kDemoPassword)));
        QVERIFY(atspi.doAction(*enter, QStringLiteral("Press")));

        // The sale screen, its cart empty and holding the focus.
        const auto cart = atspi.waitFor(*app, Table, QStringLiteral("Itens da venda"));
        QVERIFY2(cart, "no table \"Itens da venda\" after signing in");
        QVERIFY2(QTest::qWaitFor([&] { return atspi.focusWithin(*cart); }, kWaitMs), "the cart does not hold the focus");
        QCOMPARE(atspi.rows(*cart), 0);

        // F2, the name, Enter: the product in the cart.
        QVERIFY(key(QStringLiteral("F2")));
        const auto search = atspi.waitFor(*app, Dialog, QStringLiteral("Pesquisar Produto"));
        QVERIFY2(search, "F2 opened no dialog \"Pesquisar Produto\"");
        const auto searchField = atspi.find(*search, Text, QStringLiteral("Pesquisar Produto"));
        QVERIFY2(searchField, "no text field \"Pesquisar Produto\"");
        QVERIFY(QTest::qWaitFor([&] { return atspi.has(*searchField, Focused); }, kWaitMs));
        QVERIFY(type(product->name));
        // The first result line carries the product's name and an "Adicionar" push button.
        std::optional<AccessibleRef> line;
        QVERIFY2(QTest::qWaitFor([&] {
                     line = atspi.find(*search, [&](const AccessibleRef &r) {
                         return atspi.name(r) == product->name && atspi.find(r, PushButton, QStringLiteral("Adicionar"));
                     });
                     return line.has_value();
                 }, kWaitMs),
                 "no result line with the product's name and its \"Adicionar\" button");
        QVERIFY(key(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(!atspi.find(*app, Dialog, QStringLiteral("Pesquisar Produto")), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(atspi.rows(*cart), 1, kWaitMs);
        QVERIFY2(QTest::qWaitFor([&] { return atspi.focusWithin(*cart); }, kWaitMs),
                 "the focus did not go back to the cart when the search closed");

        // F9: the payment screen, its amount field focused with its text selected.
        QVERIFY(key(QStringLiteral("F9")));
        const auto payment = atspi.waitFor(*app, Dialog, QStringLiteral("EFETUAR PAGAMENTO DO PEDIDO DE VENDA"));
        QVERIFY2(payment, "F9 opened no payment dialog");
        const auto amount = atspi.find(*payment, Text, QStringLiteral("Valor"));
        QVERIFY2(amount, "no text field \"Valor\"");
        QVERIFY(QTest::qWaitFor([&] { return atspi.has(*amount, Focused) && atspi.selections(*amount) == 1; }, kWaitMs));
        const auto cash = atspi.waitFor(*payment, PushButton, QStringLiteral("Dinheiro"));
        QVERIFY2(cash, "no push button \"Dinheiro\"");
        QCOMPARE(atspi.description(*cash), QStringLiteral("Tecla F1"));
        const auto finish = atspi.find(*payment, PushButton, QStringLiteral("Finalizar venda"));
        QVERIFY2(finish, "no push button \"Finalizar venda\"");
        QVERIFY(!atspi.has(*finish, Enabled));

        // The amount in cents, F1 (the first method, "Dinheiro"), Enter.
        QVERIFY(type(QString::number(product->price.cents())));
        QVERIFY(key(QStringLiteral("F1")));
        QVERIFY(QTest::qWaitFor([&] { return atspi.has(*finish, Enabled) && atspi.has(*finish, Sensitive); }, kWaitMs));
        QVERIFY(key(QStringLiteral("Return")));
        // What the operator is told, as a screen reader would say it.
        QVERIFY2(atspi.waitFor(*app, Dialog, QStringLiteral("Venda concluída com sucesso!")),
                 "no dialog \"Venda concluída com sucesso!\" after finishing the sale");

        // The sandbox holds the sale: the product's price, paid in full once.
        const auto scalar = [&served](const char *sql, std::int64_t id) { return qint64(served.db().scalar(sql, {id})); };
        qint64 saleId = 0;
        QVERIFY2(QTest::qWaitFor([&] { return (saleId = scalar("SELECT id FROM sales WHERE cashier_id = ?", cashierId)) != 0; },
                                 kWaitMs),
                 "the sandbox holds no sale of the cashier");
        QCOMPARE(scalar("SELECT COUNT(*) FROM sales WHERE cashier_id = ?", cashierId), 1);
        QCOMPARE(scalar("SELECT total_cents FROM sales WHERE id = ?", saleId), product->price.cents());
        QCOMPARE(scalar("SELECT item_id FROM sale_items WHERE sale_id = ?", saleId), product->id);
        QCOMPARE(scalar("SELECT COUNT(*) FROM sale_payments WHERE sale_id = ?", saleId), 1);
        QCOMPARE(scalar("SELECT amount_cents FROM sale_payments WHERE sale_id = ?", saleId), product->price.cents());
        QCOMPARE(clientProcess->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(AtSpiEndToEndTest)
#include "test_atspi_e2e.moc"
