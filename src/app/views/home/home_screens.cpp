#include "views/home/home_screens.h"

#include "shell/app_context.h"
#include "views/cashier/cashiers.h"
#include "views/finances/entry.h"
#include "views/sales/sales_page.h"
#include "views/sales_history/sales_show.h"

namespace brisqa {

QWidget *makeHomeScreen(HomeScreen screen, AppContext &context)
{
    switch (screen) {
    case HomeScreen::Sale: return new SalesPage(context);
    case HomeScreen::SalesHistory: return new SalesShow(context);
    case HomeScreen::Entries: return new Entry(context);
    case HomeScreen::Cashiers: return new Cashiers(context);
    default:
        return nullptr;
    }
}

bool isHomeScreen(HomeScreen screen)
{
    return int(screen) >= int(HomeScreen::Sale) && int(screen) <= int(HomeScreen::Report);
}

} // namespace brisqa
