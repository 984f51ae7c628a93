// A sandbox served in-process on a free loopback port with a fresh database, and a small
// synchronous client that speaks to it with the client's headers.
#pragma once

#include "server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace brisqa::sandbox::testing {

using Json = nlohmann::ordered_json;

struct Answer {
    int status = 0;
    Json body;
    std::string raw;
};

class Session {
public:
    Session(int port) : m_client("127.0.0.1", port) { m_client.set_read_timeout(30, 0); }

    // `extra` headers go along with the client's own ones.
    Answer send(const std::string &method, const std::string &path, const std::string &body = {},
                const httplib::Headers &extra = {})
    {
        httplib::Headers headers{{"X-Origin", "PDV_DESKTOP"},
                                 {"X-Company-Id", companyId ? std::to_string(companyId) : "null"},
                                 {"Authorization", token.empty() ? "null" : token}};
        headers.insert(extra.begin(), extra.end());
        const char *type = "application/json; charset=utf-8";
        httplib::Result r = method == "GET"      ? m_client.Get(path, headers)
                            : method == "DELETE" ? m_client.Delete(path, headers)
                            : method == "POST"   ? m_client.Post(path, headers, body, type)
                                                 : m_client.Put(path, headers, body, type);
        Answer a;
        if (!r)
            return a;
        a.status = r->status;
        a.raw = r->body;
        a.body = Json::parse(r->body, nullptr, false);
        return a;
    }
    Answer get(const std::string &path) { return send("GET", path); }
    Answer del(const std::string &path) { return send("DELETE", path); }
    Answer post(const std::string &path, const Json &body, const httplib::Headers &extra = {})
    {
        return send("POST", path, body.dump(), extra);
    }
    Answer put(const std::string &path, const Json &body) { return send("PUT", path, body.dump()); }

    // Signs in; on success keeps the token and the default company like the client does.
    Answer signIn(const std::string &email, const std::string &password)
    {
        Answer a = post("/auth/v1/signin", {{"email", email}, {"password", password}});
        if (a.status == 201) {
            token = a.body["content"]["user"]["token"];
            companyId = a.body["content"]["user"]["default_company"]["id"];
        }
        return a;
    }

    std::string token;
    std::int64_t companyId = 0;

private:
    httplib::Client m_client;
};

class Served {
public:
    // `dropSaleAnswers`: the test hook of Options, off by default.
    explicit Served(int dropSaleAnswers = 0)
        : Served([dropSaleAnswers](Options &options) { options.dropSaleAnswers = dropSaleAnswers; })
    {
    }
    // `adjust` changes the options before the sandbox is made (limits, deadlines).
    explicit Served(const std::function<void(Options &)> &adjust)
    {
        Options options;
        options.port = 0;
        adjust(options);
        options.dbPath = m_dir.filePath(QStringLiteral("sandbox.db")).toStdString();
        m_sandbox = std::make_unique<Sandbox>(options);
        m_port = m_sandbox->bind();
        m_thread = std::thread([this] { m_sandbox->serve(); });
        while (!m_sandbox->running())
            std::this_thread::yield();
    }
    ~Served() { stop(); }
    // Stops serving: from then on a connection to its port is refused.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_sandbox->stop();
        m_thread.join();
    }
    int port() const { return m_port; }
    Db &db() { return m_sandbox->db(); }
    Session session() { return Session(m_port); }
    // A session signed in as the operator with both companies (default: the SP one).
    Session operatorSession()
    {
        Session s(m_port);
        s.signIn("ana@brisqa.test", "demo1234");
        return s;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Sandbox> m_sandbox;
    int m_port = 0;
    std::thread m_thread;
};

inline std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &parts);
    return buffer;
}

struct Line {
    std::string type;
    std::int64_t id;
    double price;
    double qty = 1;
    double discount = 0;
    Json children = nullptr; // combo children elements, as the client composes them
};

struct Pay {
    std::int64_t method;
    double amount;
    std::string parcels = " ";
};

// A sale body in the client's key order, with its totals computed from the lines.
inline Json saleBody(std::int64_t cashier, Json salesman, const std::vector<Line> &lines, const std::vector<Pay> &pays,
                     Json customer = nullptr)
{
    double subtotal = 0, discount = 0;
    Json items = Json::array();
    for (const Line &l : lines) {
        subtotal += l.qty * l.price;
        discount += l.discount;
        Json e = {{"item_type", l.type}, {"item_id", l.id}, {"price", l.price}, {"qty", l.qty},
                  {"discount", l.discount}, {"subtotal", l.qty * l.price - l.discount}};
        if (!l.children.is_null())
            e["children_attributes"] = l.children;
        items.push_back(e);
    }
    Json payments = Json::array();
    for (const Pay &p : pays)
        payments.push_back({{"company_payment_method_id", p.method}, {"amount", p.amount}, {"change", 0}, {"parcels", p.parcels}});
    return {{"customer_id", customer}, {"total", subtotal - discount}, {"payment_condition", 1}, {"subtotal", subtotal},
            {"discount", discount}, {"cashier_id", cashier}, {"salesman_id", salesman}, {"sale_items", items},
            {"sale_payments", payments}};
}

// The first catalogue item of a type whose name starts with the given text.
inline Json item(Session &s, const std::string &type, const std::string &name)
{
    const Answer all = s.get("/private/v1/items/list?search=");
    for (const Json &i : all.body["content"])
        if (i["type"] == type && i["name"].get<std::string>().rfind(name, 0) == 0)
            return i;
    return nullptr;
}

inline std::int64_t methodId(Session &s, const std::string &name)
{
    const Answer all = s.get("/private/v1/company_payment_methods/list");
    for (const Json &m : all.body["content"])
        if (m["name"] == name)
            return m["id"];
    return 0;
}

// Opens a cashier (when none is open) and answers the open one's id.
inline std::int64_t openCashier(Session &s, double start = 100.0)
{
    Answer check = s.get("/private/v1/cashiers/check_cashier");
    if (check.status == 200)
        return check.body["content"]["id"];
    s.post("/private/v1/cashiers", {{"start_amount", start}});
    return s.get("/private/v1/cashiers/check_cashier").body["content"]["id"];
}

// A raw connection to the sandbox on loopback, for requests no HTTP client would send; -1 when
// it cannot connect.
inline int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The day's query form the client sends ("yyyy-MM-dd 00:00:00.000", percent-encoded).
inline std::string dayQuery() { return today() + "%2000:00:00.000"; }

} // namespace brisqa::sandbox::testing
