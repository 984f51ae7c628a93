// Appointments with their change history, and the report of sales per professional.
#include "api.h"
#include "clock.h"
#include "markup.h"
#include "money.h"

#include <cstdio>

namespace brisqa::sandbox {

namespace {

// The salon's wall clock: times written without a zone are Brasília time (UTC−3, no daylight
// saving), and history texts show that time.
constexpr int kSalonOffsetMinutes = -180;

// Turns a stored status code into the Portuguese word shown in history texts. readAppointment
// accepts just the three codes tested here, so the question mark answers for a stored row that
// holds some other value.
const char *statusLabel(const std::string &status)
{
    if (status == "SCHEDULED")
        return "AGENDADO";
    if (status == "CONFIRMED")
        return "CONFIRMADO";
    if (status == "CANCELED")
        return "CANCELADO";
    return "?";
}


// Parses the stored text with offset 0, since stored appointment times are UTC, shifts the instant
// by the salon offset and cuts the pieces out of the new stamp. For example, 01:30 UTC on 10 May
// 2024 becomes 09/05/2024 22:30, so the day can change too.
std::string salonTime(const std::string &utcText)
{
    // Text that cannot be parsed is handed back as it stands, so one odd stored value does not
    // stop a history line from being written.
    auto ms = parseDateTime(utcText, 0);
    if (!ms)
        return utcText;
    // The shift is -180 * 60000 = -10800000 ms. The cuts below rely on utcStamp giving year, month
    // and day in the first ten characters and the hour and minute from position 11.
    std::string t = utcStamp(*ms + kSalonOffsetMinutes * 60000LL);
    return t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4) + " " + t.substr(11, 5);
}

// Expects a whole row of appointments and looks up the customer with a second query, so callers
// hold the database lock or a transaction around it. The customer keys are present in each answer,
// with null when no customer is set or the row is gone.
Json appointmentJson(Db &db, const Json &a)
{
    Json customer = a["customer_id"].is_null()
                        ? Json()
                        : db.row("SELECT short_name, federal_tax_id, email, phone FROM customers WHERE id = ?", {a["customer_id"]});
    Json out = Json::object();
    out["id"] = a["id"];
    out["customer_id"] = a["customer_id"];
    out["customer_name"] = customer.is_null() ? Json(nullptr) : customer["short_name"];
    out["customer_federal_tax_id"] = customer.is_null() ? Json(nullptr) : customer["federal_tax_id"];
    out["customer_email"] = customer.is_null() ? Json(nullptr) : customer["email"];
    out["customer_phone"] = customer.is_null() ? Json(nullptr) : customer["phone"];
    out["professional_id"] = a["professional_id"];
    out["service_id"] = a["service_id"];
    out["note"] = a["note"];
    out["status"] = a["status"];
    // Start and end go out as the UTC text that readAppointment prepared, while created_at below
    // was written with localStamp; the two are not on the same clock.
    out["started_at"] = a["started_at"];
    out["ended_at"] = a["ended_at"];
    out["deleted_at"] = a["deleted_at"];
    out["created_by_id"] = a["created_by_id"];
    out["updated_by_id"] = a["updated_by_id"];
    out["created_at"] = a["created_at"];
    return out;
}

// The checked form of a request body, shared by create and update. The times are already UTC
// stamps, an empty note means no note, and an empty customerId means an appointment without a
// customer.
struct AppointmentInput {
    std::optional<std::int64_t> customerId;
    std::int64_t professionalId, serviceId;
    std::string note, status, startedAt, endedAt;
};

// Checks the body and its references to other tables. Both callers open their transaction first,
// so the rows checked here and the write that follows belong to one unit, and a refusal leaves
// before the commit.
AppointmentInput readAppointment(Db &db, const Call &call)
{
    const Json &a = needObject(call.body, "appointment");
    AppointmentInput in;
    in.professionalId = needInt(a, "professional_id");
    in.serviceId = needInt(a, "service_id");
    in.customerId = optInt(a, "customer_id");
    in.note = optText(a, "note").value_or("");
    // A missing status counts as SCHEDULED, in update as well as in create, so a PUT without one
    // puts the appointment back to that status.
    in.status = optText(a, "status").value_or("SCHEDULED");
    if (in.status != "SCHEDULED" && in.status != "CONFIRMED" && in.status != "CANCELED")
        invalid("Campo inválido: status");
    // The offset applies to text without a zone: 12:30 written that way is stored as 15:30 UTC.
    auto start = parseDateTime(needText(a, "started_at"), kSalonOffsetMinutes);
    auto end = parseDateTime(needText(a, "ended_at"), kSalonOffsetMinutes);
    if (!start || !end)
        invalid("Datas inválidas");
    // The comparison is between instants, not texts, so a start and end written in different zones
    // are still ordered correctly. An equal start and end is refused too.
    if (*end <= *start)
        invalid("O fim deve ser depois do início");
    in.startedAt = utcStamp(*start);
    in.endedAt = utcStamp(*end);
    // The three lookups tie each id to the caller's company. An id that exists under another
    // company gets the same answer as one that does not exist.
    if (db.scalar("SELECT COUNT(*) FROM memberships WHERE user_id = ? AND company_id = ?", {in.professionalId, call.companyId}) == 0)
        invalid("Profissional não encontrado");
    // The type condition keeps a product of the same company from being booked as a service.
    if (db.scalar("SELECT COUNT(*) FROM items WHERE id = ? AND company_id = ? AND type = 'Service'", {in.serviceId, call.companyId}) == 0)
        invalid("Serviço não encontrado");
    if (in.customerId && db.scalar("SELECT COUNT(*) FROM customers WHERE id = ? AND company_id = ?", {*in.customerId, call.companyId}) == 0)
        invalid("Cliente não encontrado");
    return in;
}

// Reads the first column of the row whatever its name, which lets one helper serve users, items
// and customers. The query must therefore select a single text column and take the id as its one
// parameter. A null id or a missing row gives a dash.
std::string nameOf(Db &db, const char *sql, const Json &id)
{
    if (id.is_null())
        return "-";
    Json r = db.row(sql, {id});
    return r.is_null() ? "-" : r.begin().value().get<std::string>();
}

// Stores the text as markup without escaping it, so callers must escape the values they put in. It
// runs inside the caller's transaction, which keeps an appointment and its history in step.
void addHistory(Db &db, std::int64_t appointmentId, std::int64_t userId, const std::string &text)
{
    db.exec("INSERT INTO appointment_history (appointment_id, user_id, changes_to_text, created_at) VALUES (?, ?, ?, ?)",
            {appointmentId, userId, text, localStamp(nowMs())});
}

Reply list(Api &api, Call &call)
{
    Db &db = api.db();
    std::lock_guard lock(db.mutex());
    Json out = Json::array();
    // There is no filter on status or deleted_at, so cancelled appointments are listed as well.
    // Ties on the start time fall back to the id to keep the order stable.
    for (const Json &a : db.rows("SELECT * FROM appointments WHERE company_id = ? ORDER BY started_at, id", {call.companyId}))
        out.push_back(appointmentJson(db, a));
    return Reply{200, {{"appointments", out}}};
}

Reply create(Api &api, Call &call)
{
    Db &db = api.db();
    Transaction tx(db);
    AppointmentInput in = readAppointment(db, call);
    db.exec("INSERT INTO appointments (company_id, customer_id, professional_id, service_id, note, status, started_at, "
            "ended_at, created_by_id, updated_by_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {call.companyId, in.customerId ? SqlValue(*in.customerId) : SqlValue(nullptr), in.professionalId, in.serviceId,
             in.note.empty() ? SqlValue(nullptr) : SqlValue(in.note), in.status, in.startedAt, in.endedAt, call.userId,
             call.userId, localStamp(nowMs())});
    // Must be read before addHistory, whose own insert would replace the last id.
    const std::int64_t id = db.lastInsertId();
    addHistory(db, id, call.userId,
               "<p>Agendamento <b>criado</b> para " + escapeMarkup(salonTime(in.startedAt)) + " com status <b>"
                   + statusLabel(in.status) + "</b>.</p>");
    // Reads the row back so that the answer shows what was stored, including values filled in by
    // the database.
    Json out = appointmentJson(db, db.row("SELECT * FROM appointments WHERE id = ?", {id}));
    tx.commit();
    return Reply{200, {{"appointment", out}}};
}

// Replaces all editable fields, then records the differences from the old row. The old row has to
// be read before the UPDATE, or there would be nothing left to compare with.
Reply update(Api &api, Call &call)
{
    Db &db = api.db();
    const std::int64_t id = call.pathId();
    Transaction tx(db);
    Json old = db.row("SELECT * FROM appointments WHERE id = ? AND company_id = ?", {id, call.companyId});
    if (old.is_null())
        notFound("Agendamento não encontrado");
    AppointmentInput in = readAppointment(db, call);
    std::string changes;
    // Compares the plain texts and escapes them only when writing, so escaping cannot affect what
    // counts as a change. A move from AGENDADO to CONFIRMADO adds one paragraph; equal texts add
    // nothing.
    auto line = [&changes](const std::string &what, const std::string &from, const std::string &to) {
        if (from != to)
            changes += "<p><b>" + what + "</b>: " + escapeMarkup(from) + " &rarr; " + escapeMarkup(to) + "</p>";
    };
    line("Status", statusLabel(old["status"]), statusLabel(in.status));
    line("Início", salonTime(old["started_at"]), salonTime(in.startedAt));
    line("Fim", salonTime(old["ended_at"]), salonTime(in.endedAt));
    // People, services and customers are compared by the name a reader sees, not by id.
    line("Profissional", nameOf(db, "SELECT name FROM users WHERE id = ?", old["professional_id"]),
         nameOf(db, "SELECT name FROM users WHERE id = ?", in.professionalId));
    line("Serviço", nameOf(db, "SELECT name FROM items WHERE id = ?", old["service_id"]),
         nameOf(db, "SELECT name FROM items WHERE id = ?", in.serviceId));
    line("Cliente", nameOf(db, "SELECT short_name FROM customers WHERE id = ?", old["customer_id"]),
         nameOf(db, "SELECT short_name FROM customers WHERE id = ?", in.customerId ? Json(*in.customerId) : Json()));
    // A stored null is read as empty text, matching the way an empty note is saved, so leaving the
    // note blank does not show up as a change.
    line("Observações", old["note"].is_null() ? "" : old["note"].get<std::string>(), in.note);
    if (changes.empty())
        changes = "<p>Agendamento salvo sem alterações.</p>";
    // deleted_at follows the status: saving as CANCELED sets it to the current time, and saving
    // with another status clears it again.
    db.exec("UPDATE appointments SET customer_id = ?, professional_id = ?, service_id = ?, note = ?, status = ?, "
            "started_at = ?, ended_at = ?, updated_by_id = ?, deleted_at = ? WHERE id = ?",
            {in.customerId ? SqlValue(*in.customerId) : SqlValue(nullptr), in.professionalId, in.serviceId,
             in.note.empty() ? SqlValue(nullptr) : SqlValue(in.note), in.status, in.startedAt, in.endedAt, call.userId,
             in.status == "CANCELED" ? SqlValue(utcStamp(nowMs())) : SqlValue(nullptr), id});
    addHistory(db, id, call.userId, changes);
    Json out = appointmentJson(db, db.row("SELECT * FROM appointments WHERE id = ?", {id}));
    tx.commit();
    return Reply{200, {{"appointment", out}}};
}

Reply history(Api &api, Call &call)
{
    Db &db = api.db();
    std::lock_guard lock(db.mutex());
    Json a = db.row("SELECT * FROM appointments WHERE id = ? AND company_id = ?", {call.pathId(), call.companyId});
    if (a.is_null())
        notFound("Agendamento não encontrado");
    // The base is the appointment as it is now. Each entry copies it and replaces id and
    // created_at with those of the history row, so the other fields do not show the state at the
    // time of the change.
    const Json base = appointmentJson(db, a);
    Json out = Json::array();
    for (const Json &h : db.rows("SELECT h.id, h.changes_to_text, h.created_at, u.name FROM appointment_history h "
                                 "JOIN users u ON u.id = h.user_id WHERE h.appointment_id = ? ORDER BY h.id",
                                 {a["id"]})) {
        Json entry = base;
        entry["id"] = h["id"];
        entry["appointment_id"] = a["id"];
        entry["user_name"] = h["name"];
        entry["changes_to_text"] = h["changes_to_text"];
        entry["created_at"] = h["created_at"];
        out.push_back(entry);
    }
    Reply reply;
    reply.body = out;
    return reply;
}

Reply salesPerProfessional(Api &api, Call &call)
{
    Db &db = api.db();
    const DayPeriod days = queryPeriod(call);
    std::lock_guard lock(db.mutex());
    // This condition and the period list belong together: three placeholders, three values, in the
    // same order. Each query that reuses the condition must put its own placeholders after it.
    const std::string live = "s.company_id = ? AND s.created_day BETWEEN ? AND ? AND s.status <> 'DELETED'";
    const std::vector<SqlValue> period{call.companyId, days.start, days.end};
    auto methods = db.rows("SELECT id FROM payment_methods WHERE company_id = ? ORDER BY position, id", {call.companyId});
    Json out = Json::array();
    // The LEFT JOIN keeps sales without a salesman, which form one group with a null id.
    for (const Json &g : db.rows("SELECT s.salesman_id, u.name, COUNT(*) AS n, SUM(s.total_cents) AS cents FROM sales s "
                                 "LEFT JOIN users u ON u.id = s.salesman_id WHERE " + live +
                                 " GROUP BY s.salesman_id ORDER BY u.name",
                                 period)) {
        std::vector<SqlValue> params = period;
        params.push_back(g["salesman_id"].is_null() ? SqlValue(nullptr) : SqlValue(g["salesman_id"].get<std::int64_t>()));
        auto kindSum = [&](const char *condition) {
            // IS instead of = lets the same query match the null group, as = never matches NULL.
            // Only top-level sale lines count. The condition is pasted into the SQL, so it must be
            // a fixed text from the code.
            Json r = db.row("SELECT SUM(i.subtotal) AS v FROM sale_items i JOIN sales s ON s.id = i.sale_id WHERE " + live +
                                " AND s.salesman_id IS ? AND i.parent_id IS NULL AND " + condition,
                            params);
            // A sum over no lines is NULL and becomes 0. Otherwise the value passes through whole
            // cents.
            return r["v"].is_null() ? 0.0 : static_cast<double>(toCents(r["v"].get<double>())) / 100.0;
        };
        Json line = Json::object();
        line["professional_id"] = g["salesman_id"];
        line["professional_name"] = g["name"].is_null() ? Json("Sem profissional") : g["name"];
        line["sales_count"] = g["n"];
        line["services_total"] = kindSum("i.item_type = 'Service'");
        line["products_total"] = kindSum("i.item_type <> 'Service'");
        line["products_services_total"] = g["cents"].get<std::int64_t>() / 100.0;
        // The first element is the total received; then one amount per payment method of the
        // company, in the company's order.
        Json payments = Json::array({g["cents"].get<std::int64_t>() / 100.0});
        // A method without payments still adds a 0, so positions match the company's method list
        // for each professional.
        for (const Json &m : methods) {
            std::vector<SqlValue> p = params;
            p.push_back(m["id"].get<std::int64_t>());
            // Dividing by 100.0 and not 100 keeps the cents: 1999 gives 19.99.
            payments.push_back(db.scalar("SELECT COALESCE(SUM(p.amount_cents), 0) FROM sale_payments p JOIN sales s ON "
                                         "s.id = p.sale_id WHERE " + live + " AND s.salesman_id IS ? AND p.payment_method_id = ?",
                                         p) / 100.0);
        }
        line["payments"] = payments;
        out.push_back(line);
    }
    return Reply{200, {{"professionals", out}}};
}

} // namespace

// The handlers keep a reference to api, so it must outlive the routes. They filter by
// call.companyId and write call.userId, which is why each is registered as Private.
void registerAgenda(Api &api)
{
    api.on("GET", "/appointments", Access::Private, [&api](Call &c) { return list(api, c); });
    api.on("POST", "/appointments", Access::Private, [&api](Call &c) { return create(api, c); });
    api.on("PUT", R"(/appointments/(\d+))", Access::Private, [&api](Call &c) { return update(api, c); });
    api.on("GET", R"(/appointments/(\d+)/history)", Access::Private, [&api](Call &c) { return history(api, c); });
    api.on("GET", "/reports/sales_per_professional", Access::Private,
           [&api](Call &c) { return salesPerProfessional(api, c); });
}

} // namespace brisqa::sandbox
