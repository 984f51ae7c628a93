/*
 * Creates the sandbox's tables and upgrades older files by running the SQL steps a database has
 * not had yet. SQLite's user_version, kept in the database file itself, tells migrate where to
 * start, and the length of kSteps sets the furthest it can go. Each step is committed together
 * with its new number, so the number and the tables agree after an interruption. clearAll stands
 * apart from this: it removes the rows but leaves the tables, the indexes and the version as they
 * are.
 */
#include "schema.h"

#include "db.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace brisqa::sandbox {

namespace {

// Version 1. Money is held in cents (INTEGER); times as text (see clock.h) plus epoch
// milliseconds where they are filtered or ordered.
const char *const kVersion1 = R"SQL(
CREATE TABLE states (id INTEGER PRIMARY KEY, short_name TEXT NOT NULL, full_name TEXT NOT NULL,
  country_id INTEGER NOT NULL DEFAULT 1, ibge_code INTEGER NOT NULL);
CREATE TABLE cities (id INTEGER PRIMARY KEY, state_id INTEGER NOT NULL REFERENCES states(id),
  name TEXT NOT NULL, ibge_code INTEGER);
CREATE INDEX cities_state ON cities(state_id);
CREATE TABLE companies (id INTEGER PRIMARY KEY, name TEXT NOT NULL, env_id INTEGER NOT NULL,
  sat_sign_ac TEXT, federal_tax_id TEXT NOT NULL, state_tax_id TEXT, printer_model TEXT,
  state TEXT NOT NULL, city_id INTEGER REFERENCES cities(id), csc_id INTEGER, csc_token TEXT,
  nfe_activated INTEGER NOT NULL, auto_issue INTEGER NOT NULL, sat_activation_code TEXT,
  sat_model TEXT, primary_color TEXT, logo_url TEXT, full_address TEXT, street TEXT,
  street_number TEXT, district TEXT, zip TEXT, phone_number TEXT, pickup_category_id INTEGER,
  complement_category_id INTEGER, default_account_id INTEGER, nfce_serie INTEGER NOT NULL DEFAULT 1,
  nfce_next_number INTEGER NOT NULL DEFAULT 1);
CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT NOT NULL, abbr_name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE, username TEXT NOT NULL, password_hash TEXT NOT NULL,
  avatar_url TEXT, profile TEXT NOT NULL);
CREATE TABLE memberships (user_id INTEGER NOT NULL REFERENCES users(id),
  company_id INTEGER NOT NULL REFERENCES companies(id), is_default INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, company_id));
CREATE TABLE tokens (digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id),
  company_id INTEGER NOT NULL REFERENCES companies(id), created_ms INTEGER NOT NULL);
CREATE TABLE items (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  type TEXT NOT NULL CHECK (type IN ('Product','Service','Combo','Material')), name TEXT NOT NULL,
  price_cents INTEGER NOT NULL DEFAULT 0, available REAL, minimum_quantity INTEGER, barcode INTEGER,
  photo TEXT, ncm TEXT, cfop TEXT, unit TEXT NOT NULL DEFAULT 'UNID', csosn TEXT, pis TEXT, cofins TEXT,
  origin_id INTEGER NOT NULL DEFAULT 0, weighed INTEGER NOT NULL DEFAULT 0, courtesy_id INTEGER);
CREATE INDEX items_company ON items(company_id, type);
CREATE TABLE combo_children (combo_id INTEGER NOT NULL REFERENCES items(id),
  child_id INTEGER NOT NULL REFERENCES items(id), qty REAL NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY (combo_id, position));
CREATE TABLE adjusts (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL REFERENCES items(id),
  reason TEXT NOT NULL, entry INTEGER NOT NULL, quantity INTEGER NOT NULL, status TEXT NOT NULL,
  created_by INTEGER NOT NULL REFERENCES users(id), created_at TEXT NOT NULL);
CREATE TABLE channels (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  name TEXT NOT NULL);
CREATE TABLE customers (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  contributor_type TEXT, short_name TEXT NOT NULL, full_name TEXT, federal_tax_id TEXT, phone TEXT,
  phone_digits TEXT, email TEXT, city_id INTEGER REFERENCES cities(id), state_id INTEGER REFERENCES states(id),
  country_id INTEGER, address TEXT, zip TEXT, neighborhood TEXT, address_number TEXT, complement TEXT,
  channel_id INTEGER REFERENCES channels(id), birthdate TEXT, gender TEXT, created_at TEXT NOT NULL);
CREATE INDEX customers_company ON customers(company_id);
CREATE TABLE payment_methods (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  name TEXT NOT NULL, sefaz_id TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE card_flags (id INTEGER PRIMARY KEY, name TEXT NOT NULL, image_url TEXT NOT NULL);
CREATE TABLE categories (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  name TEXT NOT NULL, kind TEXT NOT NULL CHECK (kind IN ('PICKUP','COMPLEMENT','EXPENSE')));
CREATE TABLE cashiers (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  opened_by INTEGER NOT NULL REFERENCES users(id), closed_by INTEGER REFERENCES users(id),
  start_cents INTEGER NOT NULL, end_cents INTEGER, deposit_cents INTEGER, note TEXT,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, closed_at TEXT);
CREATE INDEX cashiers_company ON cashiers(company_id, id);
CREATE TABLE sales (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  cashier_id INTEGER NOT NULL REFERENCES cashiers(id), customer_id INTEGER REFERENCES customers(id),
  salesman_id INTEGER REFERENCES users(id), created_by_id INTEGER NOT NULL REFERENCES users(id),
  total_cents INTEGER NOT NULL, subtotal_cents INTEGER NOT NULL, discount_cents INTEGER NOT NULL,
  status TEXT NOT NULL, source TEXT NOT NULL DEFAULT 'PDV', created_at TEXT NOT NULL, created_day TEXT NOT NULL,
  access_key TEXT, authorization_xml TEXT, invoice_number TEXT, invoice_serie TEXT, emission_at TEXT,
  reason_for_cancel TEXT, cancel_xml TEXT, deleted_at TEXT, deleted_by INTEGER REFERENCES users(id));
CREATE INDEX sales_day ON sales(company_id, created_day);
CREATE INDEX sales_cashier ON sales(cashier_id);
CREATE INDEX sales_customer ON sales(customer_id);
CREATE TABLE sale_items (id INTEGER PRIMARY KEY, sale_id INTEGER NOT NULL REFERENCES sales(id),
  parent_id INTEGER, item_id INTEGER NOT NULL REFERENCES items(id), item_type TEXT NOT NULL,
  item_name TEXT NOT NULL, qty REAL NOT NULL, price REAL NOT NULL, discount REAL NOT NULL,
  subtotal REAL NOT NULL, discount_reason TEXT, unit TEXT, ncm TEXT, cfop TEXT, origin_id INTEGER,
  csosn TEXT, pis TEXT, cofins TEXT, position INTEGER NOT NULL);
CREATE INDEX sale_items_sale ON sale_items(sale_id);
CREATE TABLE sale_payments (id INTEGER PRIMARY KEY, sale_id INTEGER NOT NULL REFERENCES sales(id),
  payment_method_id INTEGER NOT NULL REFERENCES payment_methods(id), amount_cents INTEGER NOT NULL,
  parcels INTEGER NOT NULL DEFAULT 0, nsu TEXT, flag_id INTEGER REFERENCES card_flags(id),
  position INTEGER NOT NULL);
CREATE INDEX sale_payments_sale ON sale_payments(sale_id);
CREATE TABLE entries (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  cashier_id INTEGER NOT NULL REFERENCES cashiers(id), category_id INTEGER REFERENCES categories(id),
  payment_method_id INTEGER REFERENCES payment_methods(id), sale_id INTEGER REFERENCES sales(id),
  kind TEXT NOT NULL CHECK (kind IN ('SALE','PICKUP','COMPLEMENT','EXPENSE')),
  operation TEXT NOT NULL CHECK (operation IN ('C','D')), amount_cents INTEGER NOT NULL,
  description TEXT, created_by INTEGER NOT NULL REFERENCES users(id), created_at TEXT NOT NULL,
  created_day TEXT NOT NULL, updated_at TEXT NOT NULL, deleted_at TEXT);
CREATE INDEX entries_cashier ON entries(cashier_id);
CREATE INDEX entries_day ON entries(company_id, created_day);
CREATE TABLE appointments (id INTEGER PRIMARY KEY, company_id INTEGER NOT NULL REFERENCES companies(id),
  customer_id INTEGER REFERENCES customers(id), professional_id INTEGER REFERENCES users(id),
  service_id INTEGER REFERENCES items(id), note TEXT, status TEXT NOT NULL,
  started_at TEXT NOT NULL, ended_at TEXT NOT NULL, created_by_id INTEGER REFERENCES users(id),
  updated_by_id INTEGER REFERENCES users(id), created_at TEXT NOT NULL, deleted_at TEXT);
CREATE TABLE appointment_history (id INTEGER PRIMARY KEY,
  appointment_id INTEGER NOT NULL REFERENCES appointments(id), user_id INTEGER NOT NULL REFERENCES users(id),
  changes_to_text TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX appointment_history_appointment ON appointment_history(appointment_id);
CREATE TABLE outbox (id INTEGER PRIMARY KEY, company_id INTEGER, recipient TEXT NOT NULL,
  subject TEXT NOT NULL, body TEXT NOT NULL, created_at TEXT NOT NULL);
)SQL";

// Version 2: the counter's key of each sale it posts, so that a sale posted again after a lost
// answer is recorded once. Unique per company; sales posted without a key keep NULL.
const char *const kVersion2 = R"SQL(
ALTER TABLE sales ADD COLUMN sale_key TEXT;
CREATE UNIQUE INDEX sales_company_key ON sales(company_id, sale_key);
)SQL";

// The steps from one version to the next, in order: step i brings a file at version i up to
// version i + 1. A new version appends its step; a step already released never changes.
const char *const kSteps[] = {kVersion1, kVersion2};

} // namespace

// Derived from the number of steps, so appending one to kSteps raises the version with no second
// constant to keep in line. With the two steps listed the answer is 2. It is also the default
// target of migrate.
int schemaVersion()
{
    return static_cast<int>(std::size(kSteps));
}

// Moves forward only. A file already at or past the target, but not newer than this build, is left
// alone without an error. A target below the current version stops early, which gives a database
// of an older shape: migrate(db, 1) on an empty file creates the tables without sales.sale_key.
void migrate(Db &db, int target)
{
    // Held from reading the version to the last commit, so that two threads sharing this Db cannot
    // both see the old number and run the same step twice. The second run would fail, as its
    // CREATE TABLE or ADD COLUMN would meet what is already there.
    std::lock_guard lock(db.mutex());
    // SQLite answers 0 for a database that never had the number set, so a new, empty file starts
    // at the first step.
    const auto version = db.scalar("PRAGMA user_version");
    // Checked before anything is run: this build does not know what the later steps changed, and
    // has no step that leads back.
    if (version > schemaVersion())
        throw DbError("the database file was made by a newer sandbox (schema version " + std::to_string(version) + ")");
    // The version doubles as the index of the next step. A file at 1 with target 2 runs kSteps[1]
    // and ends at 2; an empty file runs kSteps[0] and then kSteps[1]. Taking the smaller of the
    // target and schemaVersion() keeps the index inside the array when a caller asks for more
    // versions than there are.
    for (auto v = version; v < std::min(target, schemaVersion()); ++v) {
        // SQLite rolls back table changes and user_version along with the transaction, so a step
        // that fails halfway leaves the file at the version before it, and the next call starts
        // with that same step. Steps committed earlier in the loop stay.
        Transaction tx(db);
        db.script(kSteps[v]);
        // PRAGMA takes no bound parameter; the number comes from this table, never from outside.
        db.script(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
        tx.commit();
    }
}

// Removes every row in one transaction, so a failure leaves the old data whole rather than a part
// of it. No table here uses AUTOINCREMENT, so ids start from 1 again when the tables are next
// filled.
void clearAll(Db &db)
{
    Transaction tx(db);
    db.script("PRAGMA defer_foreign_keys = ON;"
              "DELETE FROM outbox; DELETE FROM appointment_history; DELETE FROM appointments;"
              "DELETE FROM entries; DELETE FROM sale_payments; DELETE FROM sale_items; DELETE FROM sales;"
              "DELETE FROM cashiers; DELETE FROM categories; DELETE FROM card_flags;"
              "DELETE FROM payment_methods; DELETE FROM customers; DELETE FROM channels;"
              "DELETE FROM adjusts; DELETE FROM combo_children; DELETE FROM items; DELETE FROM tokens;"
              "DELETE FROM memberships; DELETE FROM users; DELETE FROM companies; DELETE FROM cities;"
              "DELETE FROM states;");
    tx.commit();
}

} // namespace brisqa::sandbox
