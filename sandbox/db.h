// SQLite storage of the sandbox: one connection guarded by a mutex, statements with bound
// parameters only (prepared once and kept by their text), rows read straight into JSON objects.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brisqa::sandbox {

using Json = nlohmann::ordered_json;

// A value bound to a statement parameter: null, integer, real or text (a JSON value converts
// by its type; objects and arrays are refused).
struct SqlValue {
    std::variant<std::nullptr_t, std::int64_t, double, std::string> value;

    SqlValue(std::nullptr_t = nullptr) : value(nullptr) {}
    SqlValue(std::int64_t v) : value(v) {}
    SqlValue(int v) : value(static_cast<std::int64_t>(v)) {}
    SqlValue(double v) : value(v) {}
    SqlValue(std::string v) : value(std::move(v)) {}
    SqlValue(const char *v) : value(std::string(v)) {}
    SqlValue(const Json &v);
};

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Db {
public:
    explicit Db(const std::string &path);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Every use of the connection holds this lock (one request at a time touches the file).
    std::recursive_mutex &mutex() { return m_mutex; }

    // Runs a statement; returns the number of changed rows.
    int exec(const std::string &sql, const std::vector<SqlValue> &params = {});
    // Runs a query; each row becomes an object keyed by the result column names.
    std::vector<Json> rows(const std::string &sql, const std::vector<SqlValue> &params = {});
    // The first row, or null when there is none.
    Json row(const std::string &sql, const std::vector<SqlValue> &params = {});
    // The first column of the first row as an integer, or the fallback when there is no row or it is null.
    std::int64_t scalar(const std::string &sql, const std::vector<SqlValue> &params = {},
                        std::int64_t fallback = 0);
    std::int64_t lastInsertId() const;
    // Runs several statements of fixed text (schema only: no outside value ever reaches it).
    void script(const char *sql);

private:
    class Statement;
    [[noreturn]] void fail(const std::string &what) const;

    sqlite3 *m_db = nullptr;
    // Prepared statements by their text, reset after each use. Statement texts are fixed in the
    // code, so the cache stays small; it is emptied if it ever grows past a bound.
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;
    std::recursive_mutex m_mutex;
};

// BEGIN IMMEDIATE … COMMIT, rolled back when the scope ends without commit().
class Transaction {
public:
    explicit Transaction(Db &db);
    ~Transaction();
    void commit();

private:
    Db &m_db;
    bool m_done = false;
};

} // namespace brisqa::sandbox
