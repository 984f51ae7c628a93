/*
 * Builds the route table once, on first use; each call of a builder makes a new page.
 */
#include "routes/app_pages.h"

#include "views/login/login_page.h"

namespace brisqa {

const QHash<QString, AppPages::Builder> &AppPages::routes()
{
    static const QHash<QString, Builder> table{
        {QStringLiteral("/"), [](AppContext &ctx) -> QWidget * { return new LoginPage(ctx); }},
    };
    return table;
}

} // namespace brisqa
