/*
 * Builds the widget that belongs to a screen's number and tells which numbers stand for screens.
 */
#include "views/home/home_screens.h"

#include "shell/app_context.h"
#include "views/appointments/schedule_screen.h"
#include "views/customer/customer_show.h"
#include "views/inventory/products.h"
#include "views/materials/mymaterials.h"
#include "views/reports/sales.h"
#include "views/cashier/cashiers.h"
#include "views/finances/entry.h"
#include "views/sales/sales_page.h"
#include "views/sales_history/sales_show.h"

namespace brisqa {

// Each call creates a new widget without a parent, so the caller owns it and has to give it a
// parent or delete it.
QWidget *makeHomeScreen(HomeScreen screen, AppContext &context)
{
    switch (screen) {
    case HomeScreen::Sale: return new SalesPage(context);
    case HomeScreen::SalesHistory: return new SalesShow(context);
    case HomeScreen::Appointments: return new ScheduleScreen(context);
    case HomeScreen::Customers: return new CustomerShow(context);
    case HomeScreen::Supplies: return new Mymaterials(context);
    case HomeScreen::Products: return new inventory::Products(context);
    case HomeScreen::Report: return new Sales(context);
    case HomeScreen::Entries: return new Entry(context);
    case HomeScreen::Cashiers: return new Cashiers(context);
    default:
        return nullptr;
    }
}

bool isHomeScreen(HomeScreen screen)
{
    // The test relies on Sale being the lowest screen and Report the highest: 8 passes, 9
    // (ChangePassword) does not. A screen numbered after Report needs a new upper bound here.
    return int(screen) >= int(HomeScreen::Sale) && int(screen) <= int(HomeScreen::Report);
}

} // namespace brisqa
