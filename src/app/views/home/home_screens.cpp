#include "app/views/home/home_screens.h"

#include "app/routes/app_context.h"

namespace brisqa {

QWidget *makeHomeScreen(int number, AppContext &context)
{
    Q_UNUSED(context);
    switch (number) {
    // case 0: return new SalesPage(context);
    default:
        return nullptr;
    }
}

bool isHomeScreenNumber(int number)
{
    return number >= 0 && number <= 8;
}

} // namespace brisqa
