#include "views/home/home_screens.h"

#include "shell/app_context.h"
#include "views/sales/sales_page.h"

namespace brisqa {

QWidget *makeHomeScreen(int number, AppContext &context)
{
    switch (number) {
    case 0: return new SalesPage(context);
    default:
        return nullptr;
    }
}

bool isHomeScreenNumber(int number)
{
    return number >= 0 && number <= 8;
}

} // namespace brisqa
