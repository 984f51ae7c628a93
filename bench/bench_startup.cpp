// Start-up of the client to the first paint of its login page, against a minimal Qt Widgets
// window, each in a fresh process of this same executable; also their peak memory.
//
// The minimal window is given the size the login window comes up with (its first-run size, on
// the one 1920 x 1080 offscreen screen every child runs on): a first paint costs with the area
// it fills, whatever is in it. The ratio against Qt's default-sized minimal window is printed
// too. The children share user settings of their own (not the user's): the first start writes
// the window's geometry there and the measured ones restore it, as an everyday start does.
//
//   bench_startup            runs them and prints the ratios
//   bench_startup --child-minimal [WxH] | --child-login
//                            one start-up, reports "<ns> <peak kB> <width> <height>"

#include "shell/app_context.h"
#include "shell/brisqa_pdv.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

long peakKilobytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

class FirstPaint : public QObject
{
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

int child(bool login, QSize size, Clock::time_point start, int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRISQA_VERSION));
    FirstPaint paint;
    std::unique_ptr<QWidget> minimal;
    std::unique_ptr<brisqa::SessionStore> store;
    std::unique_ptr<brisqa::ApiService> api;
    std::unique_ptr<brisqa::NetworkService> network;
    std::unique_ptr<brisqa::AppContext> ctx;
    std::unique_ptr<brisqa::BrisqaPDV> root;
    if (login) {
        store = std::make_unique<brisqa::SessionStore>();
        const brisqa::Settings settings = brisqa::Settings::defaults();
        api = std::make_unique<brisqa::ApiService>(*store, settings);
        api->writeEnvironment();
        network = std::make_unique<brisqa::NetworkService>();
        ctx = std::unique_ptr<brisqa::AppContext>(new brisqa::AppContext{settings, *store, *api, *network});
        root = std::make_unique<brisqa::BrisqaPDV>(*ctx);
        root->start();
        root->navigator()->top()->installEventFilter(&paint);
    } else {
        minimal = std::make_unique<QWidget>();
        minimal->setWindowTitle(QStringLiteral("Brisqa"));
        auto *label = new QLabel(QStringLiteral("Olá"), minimal.get());
        Q_UNUSED(label);
        minimal->installEventFilter(&paint);
        if (size.isValid())
            minimal->resize(size);
        minimal->show();
    }
    QElapsedTimer limit;
    limit.start();
    while (!paint.seen && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    const QWidget *window = login ? root->window() : minimal.get();
    std::printf("%lld %ld %d %d\n", static_cast<long long>(ns), peakKilobytes(), window->width(), window->height());
    std::fflush(stdout);
    return paint.seen ? 0 : 1;
}

struct Totals {
    double seconds = 0;
    double peakKb = 0;
    int runs = 0;
};
Totals minimalTotals, defaultMinimalTotals, loginTotals;
const char *self = nullptr;
QString loginSize; // "WxH" of the login window
QProcessEnvironment childEnvironment;

QList<QByteArray> runChild(const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(childEnvironment);
    p.start(QString::fromLocal8Bit(self), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().trimmed().split(' ');
}

void run(benchmark::State &state, const QStringList &args, Totals &totals)
{
    for (auto _ : state) {
        const QList<QByteArray> parts = runChild(args);
        if (parts.size() < 2) {
            state.SkipWithError("child start-up failed");
            return;
        }
        const double seconds = parts.value(0).toDouble() / 1e9;
        const double peak = parts.value(1).toDouble();
        state.SetIterationTime(seconds);
        totals.seconds += seconds;
        totals.peakKb = std::max(totals.peakKb, peak);
        ++totals.runs;
    }
    state.counters["peak_kB"] = totals.peakKb;
}

void BM_MinimalWindow(benchmark::State &state)
{
    run(state, {QStringLiteral("--child-minimal"), loginSize}, minimalTotals);
}
void BM_MinimalWindowDefaultSize(benchmark::State &state)
{
    run(state, {QStringLiteral("--child-minimal")}, defaultMinimalTotals);
}
void BM_LoginPage(benchmark::State &state)
{
    run(state, {QStringLiteral("--child-login")}, loginTotals);
}
BENCHMARK(BM_MinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MinimalWindowDefaultSize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoginPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    const auto start = Clock::now();
    if (argc > 1 && std::strcmp(argv[1], "--child-minimal") == 0) {
        QSize size;
        if (argc > 2 && std::sscanf(argv[2], "%dx%d", &size.rwidth(), &size.rheight()) != 2)
            size = QSize();
        return child(false, size, start, argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--child-login") == 0)
        return child(true, QSize(), start, argc, argv);
    self = argv[0];
    QCoreApplication app(argc, argv); // for QProcess
    QTemporaryDir dir;
    QFile screens(dir.filePath(QStringLiteral("screens.json")));
    if (!screens.open(QIODevice::WriteOnly)
        || screens.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080}]})") < 0) {
        std::fprintf(stderr, "cannot write the screen configuration\n");
        return 1;
    }
    screens.close();
    childEnvironment = QProcessEnvironment::systemEnvironment();
    childEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens.fileName());
    childEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // One start-up of the login page first: the size of its window.
    const QList<QByteArray> first = runChild({QStringLiteral("--child-login")});
    if (first.size() < 4) {
        std::fprintf(stderr, "the login page did not start\n");
        return 1;
    }
    loginSize = QString::fromLatin1(first[2] + 'x' + first[3]);
    std::printf("login window: %s\n", qPrintable(loginSize));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto mean = [](const Totals &t) { return t.seconds / t.runs; };
    if (minimalTotals.runs && defaultMinimalTotals.runs && loginTotals.runs) {
        const double timeRatio = mean(loginTotals) / mean(minimalTotals);
        const double memoryRatio = loginTotals.peakKb / minimalTotals.peakKb;
        std::printf("start-up ratio (login page / minimal window of the same size): %.2f (target <= 1.50)\n", timeRatio);
        std::printf("start-up ratio (login page / minimal window of Qt's default size): %.2f (for reference)\n",
                    mean(loginTotals) / mean(defaultMinimalTotals));
        std::printf("peak memory ratio (login page / minimal window): %.2f; login %.0f kB vs limit %.0f kB (1.5x minimal + 20 MB)\n",
                    memoryRatio, loginTotals.peakKb, minimalTotals.peakKb * 1.5 + 20 * 1024);
    }
    return 0;
}
