#pragma once

class QWidget;

namespace brisqa {

struct AppContext;

// The screens of the home page's body. The values are the screens' numbers: the drawer's
// selection (HomePage::selectedIndex) reads them, so they never change.
enum class HomeScreen {
    Sale = 0,         // the sale screen
    SalesHistory = 1, // the day's sales
    Customers = 2,
    Appointments = 3, // the appointment book
    Entries = 4,      // financial entries
    Cashiers = 5,
    Supplies = 6,
    Products = 7,
    Report = 8,       // sales per professional
    // Not one of the screens: the body shows the password change (so does any other number).
    ChangePassword = 9,
};

// A screen adds itself with one `case` in home_screens.cpp. The screens without one yet give
// nullptr (the home page shows an empty body); ChangePassword, and any number that is not a
// screen's, is not built here either (see isHomeScreen).
QWidget *makeHomeScreen(HomeScreen screen, AppContext &context);

// Whether the value names one of the nine screens (built or not).
bool isHomeScreen(HomeScreen screen);

} // namespace brisqa
