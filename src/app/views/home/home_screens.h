#pragma once

class QWidget;

namespace brisqa {

struct AppContext;

// The screens of the home page's body by number:
//   0 sale screen, 1 sales history, 2 customers, 3 appointment book, 4 entries, 5 cashiers,
//   6 supplies, 7 products, 8 sales-per-professional report.
// A screen adds itself with one `case` in home_screens.cpp. Numbers 0 to 8 without a screen
// yet give nullptr (the home page shows an empty body); every other number shows the
// password change in the body.
QWidget *makeHomeScreen(int number, AppContext &context);

// Whether a number names one of the nine screens (built or not).
bool isHomeScreenNumber(int number);

} // namespace brisqa
