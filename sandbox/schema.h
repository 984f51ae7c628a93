#pragma once

namespace brisqa::sandbox {

class Db;

// The schema version this build writes (PRAGMA user_version).
int schemaVersion();
// Creates the tables or brings an older file up to the target version (the current one unless
// told), one transaction per version step, keeping the rows. A file of a newer version is refused
// (DbError) and left as it is.
void migrate(Db &db, int target = schemaVersion());
// Empties every table (the demo data is then seeded again).
void clearAll(Db &db);

} // namespace brisqa::sandbox
