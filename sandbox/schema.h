#pragma once

namespace brisqa::sandbox {

class Db;

// Creates the tables or brings an older file up to the current version (PRAGMA user_version).
void migrate(Db &db);
// Empties every table (the demo data is then seeded again).
void clearAll(Db &db);

} // namespace brisqa::sandbox
