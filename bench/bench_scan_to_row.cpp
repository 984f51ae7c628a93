// From the Enter key of a scanned barcode to its row drawn in the cart of the sale screen,
// against the bare HTTP round trip of the same lookup (the same ApiService call awaited alone),
// in one run, on a loopback server that answers each lookup after 20 ms. Prints the ratio.
//
//   bench_scan_to_row

#include "models/sale_cart.h"
#include "shell/app_context.h"
#include "routes/navigator.h"
#include "shell/theme.h"
#include "views/sales/sales_page.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

// The platform key path QtTest drives too: a key as the windowing system delivers it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAnswerDelayMs = 20;

// Answers a barcode lookup with a product whose id is the barcode asked for, and the sale
// screen's start-up calls with a small catalogue, each 20 ms later; counts the requests.
class SlowProductServer : public QObject
{
public:
    SlowProductServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests = 0;
    std::chrono::steady_clock::time_point lastRequestAt;

private:
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        qsizetype end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            ++requests;
            const QByteArray answer = answerTo(head);
            QPointer<QTcpSocket> guard(s);
            QTimer::singleShot(kAnswerDelayMs, this, [guard, answer] {
                if (guard)
                    guard->write(answer);
            });
        }
    }
    QByteArray answerTo(const QByteArray &head)
    {
        int status = 200;
        QByteArray body = "{\"content\": []}"; // the cashier check and anything else
        const qsizetype at = head.indexOf("barcode=");
        if (at >= 0) {
            lastRequestAt = std::chrono::steady_clock::now();
            body = "{\"content\": {\"id\": " + head.mid(at + 8).split(' ').first()
                + ", \"name\": \"Produto\", \"price\": \"10.00\", \"available\": 5}}";
        } else if (head.startsWith("GET /private/v1/items/list")) {
            // A catalogue that fills the quick-pick grid, so that no placeholder keeps shimmering.
            QByteArrayList items;
            for (int i = 1; i <= 11; ++i)
                items << "{\"id\": " + QByteArray::number(i) + ", \"name\": \"Item " + QByteArray::number(i)
                        + "\", \"price\": \"5.00\", \"available\": 3, \"type\": \"Product\", \"photo\": \""
                        + baseAddress().toUtf8() + "/img/" + QByteArray::number(i) + ".png\"}";
            body = "{\"content\": [" + items.join(',') + "]}";
        } else if (head.startsWith("GET /img/")) {
            status = 404;
            body.clear();
        }
        return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found")
            + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Waits for a paint of the cart's view after a row went into the cart.
class RowDrawn : public QObject
{
public:
    QWidget *view = nullptr;
    bool inserted = false;
    bool drawn = false;
    std::chrono::steady_clock::time_point insertedAt;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (inserted && e->type() == QEvent::Paint && view && o->isWidgetType()
            && (o == view || view->isAncestorOf(static_cast<QWidget *>(o))))
            drawn = true;
        return false;
    }
};

struct Rig {
    SlowProductServer server;
    brisqa::SessionStore store;
    brisqa::Settings settings = brisqa::Settings::defaults();
    std::unique_ptr<brisqa::ApiService> api;
    brisqa::NetworkService network{false};
    std::unique_ptr<brisqa::AppContext> context;
    std::unique_ptr<QWidget> window;
    brisqa::SalesPage *page = nullptr;
    RowDrawn rowDrawn;
    qint64 nextCode = 7890000000001;

    Rig()
    {
        settings.serviceBaseAddress = server.baseAddress();
        api = std::make_unique<brisqa::ApiService>(store, settings);
        context = std::unique_ptr<brisqa::AppContext>(new brisqa::AppContext{settings, store, *api, network});
        window = std::make_unique<QWidget>();
        window->resize(1366, 768);
        context->navigator = new brisqa::Navigator(window.get());
        page = new brisqa::SalesPage(*context);
        context->navigator->replaceAll(page);
        window->show();
        QObject::connect(page->cart(), &brisqa::SaleCart::rowInserted, &rowDrawn, [this] {
            rowDrawn.inserted = true;
            rowDrawn.insertedAt = Clock::now();
        });
        qApp->installEventFilter(&rowDrawn);
        spin([] { return false; }, 300); // first layout and paint, the screen's own start-up calls
    }

    // Runs the event loop, sleeping between events, until `done` or the time is up.
    static bool spin(const std::function<bool()> &done, int timeoutMs = 5000)
    {
        bool timedOut = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&timedOut] { timedOut = true; });
        limit.start(timeoutMs);
        while (!done() && !timedOut)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }

    void key(int k, const QString &text)
    {
        QWindow *w = window->windowHandle();
        qt_handleKeyEvent(w, QEvent::KeyPress, k, Qt::NoModifier, text);
        qt_handleKeyEvent(w, QEvent::KeyRelease, k, Qt::NoModifier, text);
    }

    // The cart's view once the page has one: its paint is "the row drawn".
    QWidget *cartView() const { return page->findChild<QAbstractItemView *>(); }
};

Rig *rig = nullptr;
double scanSeconds = 0, roundTripSeconds = 0, toCartSeconds = 0, toReqSeconds = 0, bareReqSeconds = 0;
int scanRuns = 0, roundTripRuns = 0;
bool paintMeasured = false;

void BM_ScanToRowDrawn(benchmark::State &state)
{
    for (auto _ : state) {
        while (rig->page->cart()->count() > 0)
            rig->page->cart()->destroyRow(0);
        Rig::spin([] { return false; }, 20); // let the emptied cart draw
        const QString code = QString::number(rig->nextCode++);
        for (QChar c : code)
            rig->key(Qt::Key_0 + c.digitValue(), QString(c));
        QWidget *view = rig->cartView();
        paintMeasured = view != nullptr;
        rig->rowDrawn.view = view;
        rig->rowDrawn.inserted = false;
        rig->rowDrawn.drawn = false;
        const auto start = Clock::now();
        rig->key(Qt::Key_Return, QStringLiteral("\r"));
        const bool ok = Rig::spin([view] { return view ? rig->rowDrawn.drawn : rig->rowDrawn.inserted; });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the scanned row did not arrive");
            return;
        }
        state.SetIterationTime(seconds);
        scanSeconds += seconds;
        toCartSeconds += std::chrono::duration<double>(rig->rowDrawn.insertedAt - start).count();
        toReqSeconds += std::chrono::duration<double>(rig->server.lastRequestAt - start).count();
        ++scanRuns;
    }
    // Of the time above, how much passed before the row was in the cart (the rest is drawing).
    state.counters["to_cart_ms"] = 1000 * toCartSeconds / std::max(scanRuns, 1);
    state.counters["to_req_ms"] = 1000 * toReqSeconds / std::max(scanRuns, 1);
}

QCoro::Task<> lookUp(brisqa::ApiService &api, qint64 code, bool &done)
{
    co_await api.getProductBarCode(code);
    done = true;
}

void BM_BareLookup(benchmark::State &state)
{
    for (auto _ : state) {
        bool done = false;
        const auto start = Clock::now();
        lookUp(*rig->api, rig->nextCode++, done);
        const bool ok = Rig::spin([&done] { return done; });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the lookup did not answer");
            return;
        }
        state.SetIterationTime(seconds);
        roundTripSeconds += seconds;
        bareReqSeconds += std::chrono::duration<double>(rig->server.lastRequestAt - start).count();
        ++roundTripRuns;
    }
    state.counters["to_req_ms"] = 1000 * bareReqSeconds / std::max(roundTripRuns, 1);
}

// For reading the figures above: the cart's own share, a row added straight to the cart and
// drawn (no scan, no request).
void BM_AddRowAndDraw(benchmark::State &state)
{
    for (auto _ : state) {
        while (rig->page->cart()->count() > 0)
            rig->page->cart()->destroyRow(0);
        Rig::spin([] { return false; }, 20);
        QWidget *view = rig->cartView();
        rig->rowDrawn.view = view;
        rig->rowDrawn.inserted = false;
        rig->rowDrawn.drawn = false;
        const auto start = Clock::now();
        rig->page->cart()->addRow(QStringLiteral("Produto"), brisqa::Quantity::units(1), brisqa::Money::fromCents(1000),
                                  rig->nextCode++, QStringLiteral("Product"), brisqa::Quantity::units(5), false, {});
        const double inserted = std::chrono::duration<double>(Clock::now() - start).count();
        if (!Rig::spin([view] { return view ? rig->rowDrawn.drawn : rig->rowDrawn.inserted; })) {
            state.SkipWithError("the row was not drawn");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["insert_ms"] = 1000 * inserted;
    }
}

BENCHMARK(BM_BareLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ScanToRowDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_AddRowAndDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    brisqa::theme::apply(app);
    Rig r;
    rig = &r;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (scanRuns && roundTripRuns) {
        const double ratio = (scanSeconds / scanRuns) / (roundTripSeconds / roundTripRuns);
        std::printf("scan to row %s / bare lookup round trip: %.3f (target <= 1.30)\n",
                    paintMeasured ? "drawn" : "in the cart (no cart view on the page)", ratio);
    }
    rig = nullptr;
    return 0;
}
