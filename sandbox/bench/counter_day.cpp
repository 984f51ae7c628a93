// Replays a counter's day against an in-process sandbox on loopback: each client signs in,
// loads the catalogue, records its share of the sales (two payments each), checks the cashier
// position now and then and reloads the day's history. Prints requests per second and the
// latency percentiles of the replay (sign-in, a deliberately slow password hash, apart).
// With `slow` above 0, that many connections trickle request headers a line a second all along
// (each starting again once the server cuts it off), as clients on a bad line would.
//
//   bench_sandbox_counter_day [clients=4] [sales=500] [slow=0]
#include "server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

struct Client {
    httplib::Client http;
    httplib::Headers headers;
    std::vector<double> latencies; // milliseconds
    std::vector<std::pair<std::string, double>> byKind; // "GET /private/v1/sales/list", ms
    int failures = 0;

    explicit Client(int port) : http("127.0.0.1", port) { http.set_keep_alive(false); }

    Json send(const char *method, const std::string &path, const std::string &body = {}, bool timed = true)
    {
        const auto start = Clock::now();
        httplib::Result r = std::string(method) == "GET" ? http.Get(path, headers)
                                                         : http.Post(path, headers, body, "application/json; charset=utf-8");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (timed) {
            latencies.push_back(ms);
            std::string kind = path.substr(0, path.find('?'));
            if (!kind.empty() && std::isdigit(static_cast<unsigned char>(kind.back())))
                kind = kind.substr(0, kind.find_last_of('/') + 1) + ":id";
            byKind.emplace_back(std::string(method) + ' ' + kind, ms);
        }
        if (!r || r->status >= 300) {
            ++failures;
            return Json();
        }
        return Json::parse(r->body, nullptr, false);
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

// One slow client: sends a request line, then a header line a second until the server answers
// or closes, and starts over; until `stop`. Answers how many times it was cut off.
int trickle(int port, const std::atomic<bool> &stop)
{
    int cutOff = 0;
    while (!stop) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval second{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            const std::string line = "POST /auth/v1/signin HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
            char c;
            while (!stop && ::recv(fd, &c, 1, MSG_PEEK) < 0)
                ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
            if (!stop)
                ++cutOff;
        }
        ::close(fd);
    }
    return cutOff;
}

} // namespace

int main(int argc, char **argv)
{
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const int sales = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    const int slow = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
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

    // The day's cashier, opened once.
    Client opener(port);
    Json signin = opener.send("POST", "/auth/v1/signin", R"({"email":"ana@brisqa.test","password":"demo1234"})", false);
    const std::string token = signin["content"]["user"]["token"];
    const std::string company = std::to_string(signin["content"]["user"]["default_company"]["id"].get<long long>());
    opener.headers = {{"Authorization", token}, {"X-Company-Id", company}, {"X-Origin", "PDV_DESKTOP"}};
    opener.send("POST", "/private/v1/cashiers", R"({"start_amount": 200.0})", false);
    const long long cashier = opener.send("GET", "/private/v1/cashiers/check_cashier", {}, false)["content"]["id"];

    std::atomic<bool> stopSlow{false};
    std::atomic<int> cutOff{0};
    std::vector<std::thread> slowThreads;
    for (int i = 0; i < slow; ++i)
        slowThreads.emplace_back([&] { cutOff += trickle(port, stopSlow); });
    if (slow > 0)
        std::this_thread::sleep_for(std::chrono::seconds(2)); // all of them mid-request first

    std::vector<Client> pool;
    for (int i = 0; i < clients; ++i)
        pool.emplace_back(port);
    std::vector<double> signinMs;
    std::mutex signinLock;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Client &me = pool[static_cast<std::size_t>(c)];
            const auto t0 = Clock::now();
            Json session = me.send("POST", "/auth/v1/signin", R"({"email":"ana@brisqa.test","password":"demo1234"})", false);
            {
                std::lock_guard lock(signinLock);
                signinMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            me.headers = {{"Authorization", session["content"]["user"]["token"].get<std::string>()},
                          {"X-Company-Id", company}, {"X-Origin", "PDV_DESKTOP"}};
            // Catalogue load of the sale screen.
            me.send("GET", "/private/v1/users/list");
            Json items = me.send("GET", "/private/v1/items/list?search=");
            me.send("GET", "/private/v1/company_payment_methods/list");
            me.send("GET", "/private/v1/payment_method_flags/list");
            me.send("GET", "/private/v1/cashiers/check_cashier");
            std::vector<Json> services;
            for (const Json &i : items["content"])
                if (i["type"] == "Service")
                    services.push_back(i);
            const int mine = sales / clients + (c < sales % clients ? 1 : 0);
            for (int n = 0; n < mine; ++n) {
                const Json &service = services[static_cast<std::size_t>(n) % services.size()];
                const double price = std::stod(service["price"].get<std::string>());
                Json body = {{"customer_id", nullptr}, {"total", price}, {"payment_condition", 1}, {"subtotal", price},
                             {"discount", 0.0}, {"cashier_id", cashier}, {"salesman_id", 3},
                             {"sale_items", Json::array({{{"item_type", "Service"}, {"item_id", service["id"]}, {"price", price},
                                                          {"qty", 1.0}, {"discount", 0.0}, {"subtotal", price}}})},
                             {"sale_payments", Json::array({{{"company_payment_method_id", 1}, {"amount", price / 2},
                                                             {"change", 0}, {"parcels", " "}},
                                                            {{"company_payment_method_id", 2}, {"amount", price - price / 2},
                                                             {"change", 0}, {"parcels", "1"}}})}};
                me.send("POST", "/private/v1/pos", body.dump());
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
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stopSlow = true;
    for (auto &t : slowThreads)
        t.join();
    sandbox.stop();
    server.join();

    std::vector<double> all;
    int failures = 0;
    for (const Client &c : pool) {
        all.insert(all.end(), c.latencies.begin(), c.latencies.end());
        failures += c.failures;
    }
    std::printf("counter day: %d clients, %d sales, %zu requests in %.2f s\n", clients, sales, all.size(), seconds);
    std::printf("requests/s: %.0f\n", static_cast<double>(all.size()) / seconds);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(all, 0.5), percentile(all, 0.9),
                percentile(all, 0.99), percentile(all, 1.0));
    std::map<std::string, std::vector<double>> kinds;
    for (const Client &c : pool)
        for (const auto &[kind, ms] : c.byKind)
            kinds[kind].push_back(ms);
    for (const auto &[kind, values] : kinds)
        std::printf("  %-48s n %4zu  p50 %6.2f  p99 %6.2f  max %6.2f\n", kind.c_str(), values.size(), percentile(values, 0.5),
                    percentile(values, 0.99), percentile(values, 1.0));
    std::printf("sign-in ms (password hash, apart): p50 %.1f  max %.1f\n", percentile(signinMs, 0.5),
                percentile(signinMs, 1.0));
    if (slow > 0)
        std::printf("slow connections: %d open throughout, cut off %d times\n", slow, cutOff.load());
    std::printf("failed requests: %d\n", failures);
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
