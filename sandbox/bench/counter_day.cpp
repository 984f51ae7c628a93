// Replays a counter's day against an in-process sandbox on loopback, twice: each client signs
// in, loads the catalogue, records its share of the sales (two payments each), checks the
// cashier position now and then and reloads the day's history. The second replay runs while
// slow connections trickle one header line a second each, and a probe signs in every quarter
// of a second meanwhile. After each replay the sales it recorded are summed on the client side
// and compared with the cashier's position (total, each payment method, the drawer's closing
// amount) and the cashier's list of sales.
//
// Prints requests per second, latency percentiles (sign-in, a deliberately slow password hash,
// apart) and the sign-in latency under the slow connections. Exits 1 when a request failed or a
// sum does not match; the latencies are reported, never judged.
//
//   bench_sandbox_counter_day [clients=8] [sales=400] [slow connections=10]
#include "server.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

const char *const kSignin = R"({"email":"ana@brisqa.test","password":"demo1234"})";

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Client {
    httplib::Client http;
    httplib::Headers headers;
    std::vector<double> latencies; // milliseconds
    std::vector<std::pair<std::string, double>> byKind; // "GET /private/v1/sales/list", ms
    int failures = 0;

    explicit Client(int port) : http("127.0.0.1", port)
    {
        http.set_keep_alive(false);
        // A request the server never gets to is a failure to count, not a hang.
        http.set_connection_timeout(5, 0);
        http.set_read_timeout(5, 0);
    }

    Json send(const char *method, const std::string &path, const std::string &body = {}, bool timed = true)
    {
        const auto start = Clock::now();
        const std::string m = method;
        httplib::Result r = m == "GET"      ? http.Get(path, headers)
                            : m == "DELETE" ? http.Delete(path, headers)
                                            : http.Post(path, headers, body, "application/json; charset=utf-8");
        const double ms = msSince(start);
        if (timed) {
            latencies.push_back(ms);
            std::string kind = path.substr(0, path.find('?'));
            if (!kind.empty() && std::isdigit(static_cast<unsigned char>(kind.back())))
                kind = kind.substr(0, kind.find_last_of('/') + 1) + ":id";
            byKind.emplace_back(m + ' ' + kind, ms);
        }
        if (!r || r->status >= 300) {
            ++failures;
            return Json();
        }
        return Json::parse(r->body, nullptr, false);
    }

    void signIn(const std::string &company)
    {
        Json session = send("POST", "/auth/v1/signin", kSignin, false);
        const Json &token = session.is_object() ? session["content"]["user"]["token"] : Json();
        headers = {{"Authorization", token.is_string() ? token.get<std::string>() : std::string("null")},
                   {"X-Company-Id", company}, {"X-Origin", "PDV_DESKTOP"}};
    }
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// "12.50" → 1250; the sandbox answers amounts as decimal text or numbers.
long long cents(const Json &v)
{
    const double d = v.is_string() ? std::stod(v.get<std::string>()) : v.get<double>();
    return std::llround(d * 100.0);
}

// What the replay itself saw recorded: the sales' totals and what each method took.
struct Ledger {
    std::mutex lock;
    long long sales = 0;
    long long total = 0;
    std::map<std::string, long long> byMethod;

    void add(const Json &sale)
    {
        std::lock_guard guard(lock);
        ++sales;
        total += cents(sale["total"]);
        for (const Json &p : sale["sale_payments"])
            byMethod[p["payment_method_name"].get<std::string>()] += cents(p["amount"]);
    }
};

// Connections that send a sign-in request's head one line a second and never finish it. One
// the server closes is opened again, so that the pressure stays on for the whole replay.
class SlowConnections {
public:
    SlowConnections(int port, int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this, port, i] { run(port, i); });
    }
    ~SlowConnections() { stop(); }
    void stop()
    {
        m_stop = true;
        for (auto &t : m_threads)
            if (t.joinable())
                t.join();
    }
    int closedByServer() const { return m_closed; }

private:
    void run(int port, int index)
    {
        while (!m_stop) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            std::string line = "POST /auth/v1/signin HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            for (int n = 0; !m_stop; ++n) {
                if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0)
                    break;
                // A closed connection shows as a readable end of stream before a send fails.
                char byte;
                if (::recv(fd, &byte, 1, MSG_DONTWAIT) == 0)
                    break;
                line = "X-Slow-" + std::to_string(index) + "-" + std::to_string(n) + ": a\r\n";
                for (int tenth = 0; tenth < 10 && !m_stop; ++tenth)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!m_stop)
                ++m_closed;
            ::close(fd);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closed{0};
    std::vector<std::thread> m_threads;
};

struct Figures {
    std::vector<double> latencies;
    std::map<std::string, std::vector<double>> kinds;
    std::vector<double> signinMs;
    int failures = 0;
    double seconds = 0;
};

// One replay of the day by `clients` clients against the open cashier `cashier`.
Figures replay(int port, const std::string &company, long long cashier, int clients, int sales, Ledger &ledger)
{
    std::vector<Client> pool;
    for (int i = 0; i < clients; ++i)
        pool.emplace_back(port);
    Figures f;
    std::mutex signinLock;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Client &me = pool[static_cast<std::size_t>(c)];
            const auto t0 = Clock::now();
            me.signIn(company);
            {
                std::lock_guard lock(signinLock);
                f.signinMs.push_back(msSince(t0));
            }
            // Catalogue load of the sale screen.
            me.send("GET", "/private/v1/users/list");
            Json items = me.send("GET", "/private/v1/items/list?search=");
            Json methods = me.send("GET", "/private/v1/company_payment_methods/list");
            me.send("GET", "/private/v1/payment_method_flags/list");
            me.send("GET", "/private/v1/cashiers/check_cashier");
            std::vector<Json> services;
            if (items.is_object())
                for (const Json &i : items["content"])
                    if (i["type"] == "Service")
                        services.push_back(i);
            if (services.empty() || !methods.is_object())
                return;
            // Cash and PIX, as a counter splits a payment.
            Json cash, pix;
            for (const Json &m : methods["content"]) {
                if (m["name"] == "Dinheiro")
                    cash = m["id"];
                if (m["name"] == "PIX")
                    pix = m["id"];
            }
            const int mine = sales / clients + (c < sales % clients ? 1 : 0);
            // A client whose requests keep failing gives up its share rather than wait out every
            // time-out; its failures are counted all the same.
            for (int n = 0; n < mine && me.failures < 3; ++n) {
                const Json &service = services[static_cast<std::size_t>(n + c) % services.size()];
                const long long price = cents(service["price"]);
                const long long half = price / 2;
                const auto reais = [](long long v) { return static_cast<double>(v) / 100.0; };
                Json body = {{"customer_id", nullptr}, {"total", reais(price)}, {"payment_condition", 1},
                             {"subtotal", reais(price)}, {"discount", 0.0}, {"cashier_id", cashier}, {"salesman_id", 3},
                             {"sale_items", Json::array({{{"item_type", "Service"}, {"item_id", service["id"]},
                                                          {"price", reais(price)}, {"qty", 1.0}, {"discount", 0.0},
                                                          {"subtotal", reais(price)}}})},
                             {"sale_payments", Json::array({{{"company_payment_method_id", cash}, {"amount", reais(half)},
                                                             {"change", 0}, {"parcels", " "}},
                                                            {{"company_payment_method_id", pix},
                                                             {"amount", reais(price - half)}, {"change", 0}, {"parcels", " "}}})}};
                const Json answer = me.send("POST", "/private/v1/pos", body.dump());
                if (answer.is_object())
                    ledger.add(answer["content"]["sale"]);
                if (n % 10 == 9)
                    me.send("GET", "/private/v1/cashiers/" + std::to_string(cashier));
                if (n % 25 == 24)
                    me.send("GET", "/private/v1/sales/list?page=1&paginates_per=100&start_date=2000-01-01%2000:00:00.000"
                                   "&end_date=2100-01-01%2000:00:00.000&salesman_id=&source=PDV");
            }
        });
    }
    for (auto &t : threads)
        t.join();
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const Client &c : pool) {
        f.latencies.insert(f.latencies.end(), c.latencies.begin(), c.latencies.end());
        f.failures += c.failures;
        for (const auto &[kind, ms] : c.byKind)
            f.kinds[kind].push_back(ms);
    }
    return f;
}

void print(const char *title, const Figures &f, int clients, int sales)
{
    std::printf("%s: %d clients, %d sales, %zu requests in %.2f s\n", title, clients, sales, f.latencies.size(), f.seconds);
    std::printf("  requests/s: %.0f\n", static_cast<double>(f.latencies.size()) / f.seconds);
    std::printf("  latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(f.latencies, 0.5),
                percentile(f.latencies, 0.9), percentile(f.latencies, 0.99), percentile(f.latencies, 1.0));
    for (const auto &[kind, values] : f.kinds)
        std::printf("    %-46s n %4zu  p50 %6.2f  p99 %6.2f  max %6.2f\n", kind.c_str(), values.size(),
                    percentile(values, 0.5), percentile(values, 0.99), percentile(values, 1.0));
    std::printf("  sign-in ms (password hash, apart): p50 %.1f  max %.1f\n", percentile(f.signinMs, 0.5),
                percentile(f.signinMs, 1.0));
    std::printf("  failed requests: %d\n", f.failures);
}

// Compares what the replay recorded with what the sandbox says of the cashier; prints each
// difference and answers whether there was none.
bool sumsMatch(Client &admin, long long cashier, long long startCents, Ledger &ledger)
{
    const Json position = admin.send("GET", "/private/v1/cashiers/" + std::to_string(cashier), {}, false);
    const Json listed = admin.send("GET", "/private/v1/cashiers/" + std::to_string(cashier) + "/sales", {}, false);
    if (!position.is_object() || !listed.is_object()) {
        std::printf("  sums: the cashier could not be read\n");
        return false;
    }
    const Json &p = position["content"];
    bool ok = true;
    const auto expect = [&ok](const char *what, long long sandbox, long long replayed) {
        if (sandbox != replayed) {
            std::printf("  sums: %s is %lld in the sandbox, %lld in the replay\n", what, sandbox, replayed);
            ok = false;
        }
    };
    expect("the number of sales", static_cast<long long>(listed["content"].size()), ledger.sales);
    expect("the sales total (cents)", cents(p["total"]), ledger.total);
    std::map<std::string, long long> methods;
    for (const Json &m : p["payments"])
        methods[m["name"].get<std::string>()] = cents(m["total"]);
    expect("the payment methods", static_cast<long long>(methods.size()), static_cast<long long>(ledger.byMethod.size()));
    for (const auto &[name, replayed] : ledger.byMethod)
        expect(name.c_str(), methods.count(name) ? methods[name] : -1, replayed);
    expect("the drawer's closing amount (cents)", cents(p["closing"]), startCents + ledger.byMethod["Dinheiro"]);
    std::printf("  sums: %s (%lld sales, %lld.%02lld)\n", ok ? "match" : "DO NOT MATCH", ledger.sales, ledger.total / 100,
                ledger.total % 100);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int sales = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    const int slow = argc > 3 ? std::max(0, std::atoi(argv[3])) : 10;
    const auto dir = std::filesystem::temp_directory_path() / ("brisqa-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    brisqa::sandbox::Options options;
    options.port = 0;
    options.dbPath = (dir / "bench.db").string();
    brisqa::sandbox::Sandbox sandbox(options);
    const int port = sandbox.bind();
    std::thread server([&] { sandbox.serve(); });
    while (!sandbox.running())
        std::this_thread::yield();

    Client admin(port);
    Json signin = admin.send("POST", "/auth/v1/signin", kSignin, false);
    const std::string company = std::to_string(signin["content"]["user"]["default_company"]["id"].get<long long>());
    admin.signIn(company);
    // Each replay has a cashier of its own, so that its sums stand alone.
    const auto openCashier = [&admin](long long startCents) {
        admin.send("POST", "/private/v1/cashiers", Json{{"start_amount", static_cast<double>(startCents) / 100.0}}.dump(),
                   false);
        const Json check = admin.send("GET", "/private/v1/cashiers/check_cashier", {}, false);
        return check.is_object() ? check["content"]["id"].get<long long>() : -1LL;
    };
    bool ok = true;

    const long long firstStart = 20000;
    const long long first = openCashier(firstStart);
    Ledger firstLedger;
    const Figures quiet = replay(port, company, first, clients, sales, firstLedger);
    print("counter day", quiet, clients, sales);
    ok = sumsMatch(admin, first, firstStart, firstLedger) && quiet.failures == 0 && ok;
    admin.send("DELETE", "/private/v1/cashiers?end_amount=0&deposit=0", {}, false);

    const long long secondStart = 15050;
    const long long second = openCashier(secondStart);
    Ledger secondLedger;
    std::vector<double> probeMs;
    int probeFailures = 0;
    int cut = 0;
    Figures loaded;
    {
        SlowConnections trickle(port, slow);
        // Give the slow heads time to take their places before the replay begins.
        std::this_thread::sleep_for(std::chrono::seconds(slow > 0 ? 2 : 0));
        std::atomic<bool> replaying{true};
        std::thread probe([&] {
            while (replaying) {
                Client c(port);
                const auto t0 = Clock::now();
                c.send("POST", "/auth/v1/signin", kSignin, false);
                probeMs.push_back(msSince(t0));
                probeFailures += c.failures;
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
        loaded = replay(port, company, second, clients, sales, secondLedger);
        replaying = false;
        probe.join();
        trickle.stop();
        cut = trickle.closedByServer();
    }
    char title[96];
    std::snprintf(title, sizeof title, "counter day with %d slow connections", slow);
    print(title, loaded, clients, sales);
    std::printf("  sign-in probe ms: n %zu  p50 %.1f  p99 %.1f  max %.1f  failed %d\n", probeMs.size(),
                percentile(probeMs, 0.5), percentile(probeMs, 0.99), percentile(probeMs, 1.0), probeFailures);
    std::printf("  slow connections closed by the server: %d\n", cut);
    ok = sumsMatch(admin, second, secondStart, secondLedger) && loaded.failures == 0 && probeFailures == 0 && ok;

    sandbox.stop();
    server.join();
    std::filesystem::remove_all(dir);
    std::printf("%s\n", ok ? "result: nothing failed, the sums match" : "result: FAILED");
    return ok ? 0 : 1;
}
