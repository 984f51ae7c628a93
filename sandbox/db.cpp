#include "db.h"

#include <sqlite3.h>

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

sqlite3_stmt *Db::prepare(const std::string &sql, const std::vector<SqlValue> &params)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail("prepare");
    int index = 1;
    for (const SqlValue &param : params) {
        const auto &value = param.value;
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(value))
            rc = sqlite3_bind_null(stmt, index);
        else if (auto i = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(stmt, index, *i);
        else if (auto d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(stmt, index, *d);
        else {
            const auto &s = std::get<std::string>(value);
            rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail("bind");
        }
        ++index;
    }
    return stmt;
}

int Db::exec(const std::string &sql, const std::vector<SqlValue> &params)
{
    std::lock_guard lock(m_mutex);
    sqlite3_stmt *stmt = prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail("step");
    return sqlite3_changes(m_db);
}

std::vector<Json> Db::rows(const std::string &sql, const std::vector<SqlValue> &params)
{
    std::lock_guard lock(m_mutex);
    sqlite3_stmt *stmt = prepare(sql, params);
    std::vector<Json> result;
    int rc;
    const int columns = sqlite3_column_count(stmt);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Json row = Json::object();
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(stmt, c);
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: row[name] = sqlite3_column_int64(stmt, c); break;
            case SQLITE_FLOAT: row[name] = sqlite3_column_double(stmt, c); break;
            case SQLITE_NULL: row[name] = nullptr; break;
            default:
                row[name] = std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                        static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
            }
        }
        result.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        fail("step");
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
    const Json &v = r.begin().value();
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number())
        return static_cast<std::int64_t>(v.get<double>());
    return fallback;
}

std::int64_t Db::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Transaction::Transaction(Db &db) : m_db(db)
{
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
    m_done = true;
}

} // namespace brisqa::sandbox
