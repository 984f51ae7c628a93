#pragma once

#include <string>

namespace brisqa::sandbox {

class Db;

// The demo accounts (also named in the README).
inline constexpr const char *kDemoEmailTwoCompanies = "ana@brisqa.test";
inline constexpr const char *kDemoEmailOneCompany = "bruno@brisqa.test";
inline constexpr const char *kDemoPassword = "demo1234";

// Fills an empty database with the demo salon: two companies, users, catalogue, customers,
// payment methods, card flags, categories, states and cities, appointments of this week, and a
// few closed cashiers with their sales.
void seedDemo(Db &db);

} // namespace brisqa::sandbox
