/*
 * Runs SQL over one SQLite connection and hands rows back as JSON objects. exec and rows take the
 * connection's mutex, borrow a prepared statement from the cache through Statement, step it to the
 * end and give it back reset; row and scalar build on rows. Transaction keeps the same recursive
 * mutex for its whole life, so calls made inside it lock again on the same thread while other
 * threads wait. Failures leave as DbError.
 */
#include "db.h"

#include <sqlite3.h>

#include <algorithm>

namespace brisqa::sandbox {

SqlValue::SqlValue(const Json &v)
{
    if (v.is_null())
        value = nullptr;
    else if (v.is_boolean())
        value = static_cast<std::int64_t>(v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer())
        value = v.get<std::int64_t>();
    else if (v.is_number())
        value = v.get<double>();
    else if (v.is_string())
        value = v.get<std::string>();
    else
        throw DbError("a JSON object or array cannot be bound");
}

Db::Db(const std::string &path)
{
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        // SQLite usually leaves a handle even when opening fails, and it holds the message, so
        // that is copied before closing. The destructor does not run when a constructor throws,
        // hence the closing here.
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError("cannot open database: " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=8192;");
}

Db::~Db()
{
    // Open statements would keep the connection alive past sqlite3_close_v2, so they go first.
    for (auto &entry : m_statements)
        sqlite3_finalize(entry.second);
    sqlite3_close_v2(m_db);
}

void Db::fail(const std::string &what) const
{
    throw DbError(what + ": " + sqlite3_errmsg(m_db));
}

void Db::script(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError("schema: " + message);
    }
}

// A prepared statement with its parameters bound, taken from the connection's cache (or
// prepared and kept); reset and unbound when the scope ends. Used under the connection's lock.
class Db::Statement {
public:
    Statement(Db &db, const std::string &sql, const std::vector<SqlValue> &params) : m_db(db)
    {
        constexpr std::size_t kMaxCached = 256;
        auto &cache = db.m_statements;
        // Two live Statements of one text would share a handle, so one must end before the next
        // begins; exec and rows keep theirs to a single call.
        if (auto it = cache.find(sql); it != cache.end()) {
            m_stmt = it->second;
        } else {
            if (sqlite3_prepare_v3(db.m_db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                                   nullptr)
                != SQLITE_OK)
                db.fail("prepare");
            // At 256 texts the whole cache is finalized and the new one becomes the only entry.
            // This needs the lock and no other live Statement, whose handle would be destroyed.
            if (cache.size() >= kMaxCached) {
                for (auto &entry : cache)
                    sqlite3_finalize(entry.second);
                cache.clear();
            }
            cache.emplace(sql, m_stmt);
        }
        // Parameters count from 1. Too many values fail to bind; a missing one reads as null,
        // because release cleared the earlier bindings.
        int index = 1;
        for (const SqlValue &param : params) {
            const auto &value = param.value;
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(value))
                rc = sqlite3_bind_null(m_stmt, index);
            else if (auto i = std::get_if<std::int64_t>(&value))
                rc = sqlite3_bind_int64(m_stmt, index, *i);
            else if (auto d = std::get_if<double>(&value))
                rc = sqlite3_bind_double(m_stmt, index, *d);
            else {
                const auto &text = std::get<std::string>(value);
                rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            // The message is copied before release makes further SQLite calls. Release is called
            // here because a throwing constructor skips the destructor.
            if (rc != SQLITE_OK) {
                std::string message = sqlite3_errmsg(db.m_db);
                release();
                throw DbError("bind: " + message);
            }
            ++index;
        }
    }
    ~Statement() { release(); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    // Steps to the end; fails unless the statement finished.
    void finish(int rc)
    {
        if (rc != SQLITE_DONE) {
            std::string message = sqlite3_errmsg(m_db.m_db);
            release();
            throw DbError("step: " + message);
        }
    }

private:
    // Returns the handle to the cache without finalizing it. Reset alone keeps bound values, hence
    // the clearing; the null pointer makes the destructor's call do nothing after finish has
    // thrown.
    void release()
    {
        if (!m_stmt)
            return;
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_stmt = nullptr;
    }

    Db &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

int Db::exec(const std::string &sql, const std::vector<SqlValue> &params)
{
    std::lock_guard lock(m_mutex);
    // Declared after the lock, so it is released while the lock is still held.
    Statement statement(*this, sql, params);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    statement.finish(rc);
    // Counts the last INSERT, UPDATE or DELETE; a BEGIN or COMMIT leaves the earlier number in
    // place.
    return sqlite3_changes(m_db);
}

std::vector<Json> Db::rows(const std::string &sql, const std::vector<SqlValue> &params)
{
    std::lock_guard lock(m_mutex);
    Statement statement(*this, sql, params);
    sqlite3_stmt *stmt = statement.get();
    std::vector<Json> result;
    int rc;
    const int columns = sqlite3_column_count(stmt);
    // The column names once per query; a name seen twice keeps the place of its first column and
    // the value of its last, like assigning the columns one by one.
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(columns));
    bool repeated = false;
    for (int c = 0; c < columns; ++c) {
        std::string name = sqlite3_column_name(stmt, c);
        repeated = repeated || std::find(names.begin(), names.end(), name) != names.end();
        names.push_back(std::move(name));
    }
    const auto value = [stmt](int c) -> Json {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, c);
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, c);
        case SQLITE_NULL: return nullptr;
        default:
            return std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        }
    };
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Json row = Json::object();
        // Columns a, b, a holding 1, 2, 3 give a = 3 and b = 2.
        if (repeated) {
            for (int c = 0; c < columns; ++c)
                row[names[static_cast<std::size_t>(c)]] = value(c);
        } else {
            // Appending straight to the ordered map skips its search for an equal key, so it is
            // right only while the names are distinct.
            auto &fields = row.get_ref<Json::object_t &>();
            fields.reserve(names.size());
            for (int c = 0; c < columns; ++c)
                fields.emplace_back(names[static_cast<std::size_t>(c)], value(c));
        }
        result.push_back(std::move(row));
    }
    statement.finish(rc);
    return result;
}

Json Db::row(const std::string &sql, const std::vector<SqlValue> &params)
{
    auto all = rows(sql, params);
    return all.empty() ? Json() : std::move(all.front());
}

std::int64_t Db::scalar(const std::string &sql, const std::vector<SqlValue> &params, std::int64_t fallback)
{
    Json r = row(sql, params);
    if (r.is_null() || r.empty())
        return fallback;
    // Objects keep insertion order, so begin is the first column. A real is cut toward zero (2.9
    // gives 2); text gives the fallback.
    const Json &v = r.begin().value();
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number())
        return static_cast<std::int64_t>(v.get<double>());
    return fallback;
}

std::int64_t Db::lastInsertId() const
{
    // Belongs to the connection, not the thread: hold the mutex from the insert to this call, or
    // another thread's insert may come between.
    return sqlite3_last_insert_rowid(m_db);
}

Transaction::Transaction(Db &db) : m_db(db)
{
    // A second Transaction on the same thread passes the recursive mutex but fails at BEGIN, as
    // SQLite does not nest them. The destructor does not run then, so the catch block drops the
    // lock.
    m_db.mutex().lock();
    try {
        m_db.exec("BEGIN IMMEDIATE");
    } catch (...) {
        m_db.mutex().unlock();
        throw;
    }
}

Transaction::~Transaction()
{
    // ROLLBACK may fail when SQLite has already rolled back, and a destructor must not throw. The
    // lock goes last, so no other thread's statement joins this transaction.
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
        }
    }
    m_db.mutex().unlock();
}

void Transaction::commit()
{
    m_db.exec("COMMIT");
    // Set after COMMIT succeeded: if it throws, the destructor still rolls back.
    m_done = true;
}

} // namespace brisqa::sandbox
