// The stock screens: the product list with its local search and adjustment, the supplies list
// with its placeholder phase, registration and adjustment, and the adjustment dialog, on real
// widgets against a recording server.
#include "look.h"
#include "shell_rig.h"

#include "services/picture_loader.h"
#include "views/home/home_page.h"
#include "views/inventory/products.h"
#include "views/inventory/products_list_view.h"
#include "views/materials/fit.h"
#include "views/materials/mymaterials.h"
#include "views/materials/mymaterials_list_view.h"
#include "views/materials/new_materials.h"
#include "widgets/network_image.h"
#include "widgets/paged_table.h"
#include "widgets/shimmer.h"

#include <QApplication>
#include <QBuffer>
#include <QScopeGuard>
#include <QDir>
#include <QNetworkInformation>

#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>

using namespace brisqa;
using namespace brisqa::test;
using Medium = QNetworkInformation::TransportMedium;

namespace {

// The path serves both as the handler's key and as the argument of `count()`, which compares whole
// paths, so the two uses have to stay the same text.
const QByteArray kProducts = "/private/v1/products/list";
const QByteArray kMaterials = "/materials";

// Builds one entry of the product answer. Quantity and price are taken as raw JSON values so that
// a test can send a number, a string or null in the same place; the photo is null until a test
// overwrites it.
QJsonObject product(qint64 id, const QString &name, const QJsonValue &available, const QJsonValue &price,
                    const QJsonValue &minimum = QJsonValue::Undefined)
{
    QJsonObject p{{"id", id}, {"name", name}, {"available", available}, {"price", price}, {"photo", QJsonValue::Null}};
    // An undefined minimum leaves the key out of the object altogether, which is a different input
    // from a key holding null.
    if (!minimum.isUndefined())
        p.insert(QStringLiteral("minimum_quantity"), minimum);
    return p;
}

// The handlers capture the rig and read its fields when a request arrives, not when they are set.
// A test can therefore fill the lists before `open()` and change them later to make the next load
// differ. Because `this` is captured, a rig must stay where it was built.
struct StockRig : ShellRig {
    StockRig()
    {
        server.setHandler(kProducts, [this](const RecordedRequest &) {
            return ScriptedAnswer::json(200, QJsonDocument(QJsonObject{{"content", products}}).toJson());
        });
        // Listing and registration share this path, so the method decides the answer. Only the
        // POST branch follows `registrationStatus`; listing keeps answering 200 after a test has
        // made registration fail.
        server.setHandler(kMaterials, [this](const RecordedRequest &r) {
            if (r.method == "POST")
                return ScriptedAnswer::json(registrationStatus, R"({"material": {"id": 99}})");
            return ScriptedAnswer::json(200, QJsonDocument(QJsonObject{{"materials", materials}}).toJson(),
                                        "application/json; charset=utf-8");
        });
    }

    // Starts the rig and makes a home page the only page on the stack, then hands out its body as
    // `Screen`. The cast gives null when the body is another type, so callers check it first.
    // Tests that open a dialog without a list call `start()` themselves.
    template<typename Screen>
    Screen *open(HomeScreen screen)
    {
        start();
        auto *home = new HomePage(*context, screen);
        nav()->replaceAll(home);
        return qobject_cast<Screen *>(home->body());
    }

    // Searches from the newest request backwards, so with several requests of one method the
    // latest wins. No match, or a body that is not a JSON object, gives an empty object.
    QJsonObject lastBody(const QByteArray &method) const
    {
        for (auto it = server.requests().crbegin(); it != server.requests().crend(); ++it)
            if (it->method == method)
                return QJsonDocument::fromJson(it->body).object();
        return {};
    }

    // Counts exact matches of path and method together; the method matters for the supplies, where
    // GET and POST use one path. The `&&` binds tighter than `+=`, so each request adds 0 or 1.
    int count(const QByteArray &path, const QByteArray &method = "GET") const
    {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path == path && r.method == method;
        return n;
    }

    // Answers the adjustment of item `id` with `status`.
    void answerAdjust(qint64 id, int status)
    {
        // The handler belongs to one item's path, so an adjustment sent with another id does not
        // reach it. Only 201 answers with an id; any other status carries the refusal text.
        server.setHandler("/private/v1/adjusts/" + QByteArray::number(id), [status](const RecordedRequest &) {
            return ScriptedAnswer::json(status, status == 201 ? QByteArray(R"({"id": 1})") : QByteArray(R"({"messages": "Quantidade inválida"})"));
        });
    }

    // Sent as they stand at the moment of each GET.
    QJsonArray products;
    QJsonArray materials;
    int registrationStatus = 200;
};

// Reads the accessible text of each cell instead of the display text, so the comparison covers
// what the model reports for the quantity, price and "AJUSTE" columns too.
QStringList rowTexts(const QAbstractItemModel *m, int row)
{
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->index(row, c).data(Qt::AccessibleTextRole).toString();
    return out;
}

QStringList shownNames(inventory::Products *page)
{
    QStringList names;
    for (const Product &p : page->filteredProducts())
        names << p.name.value_or(QStringLiteral("<none>"));
    return names;
}

// A no-break space joins the currency sign and the amount; an ordinary space would make every
// price comparison fail.
QString money(const char *amount)
{
    return QStringLiteral("R$\u00A0") + QString::fromUtf8(amount);
}


} // namespace

// Each test builds its own `StockRig`, so requests and lists do not carry over between tests or
// data rows. A failing `QVERIFY` or `QCOMPARE` leaves the slot at once, which is why the pointer
// checks come before the first use of the pointer.
class StockScreensTest : public QObject
{
    Q_OBJECT

private slots:
    // The cells of a product row, ten rows a page, and the local search: case-insensitive,
    // accents kept, no request per keystroke, every product again once cleared.
    void productListAndSearch()
    {
        StockRig rig;
        // The three products mix whole, fractional and null quantities with string and null
        // prices, and only the first has a minimum, so each formatting case below has a row of its
        // own.
        rig.products = {product(1, QStringLiteral("Café Expresso"), 3, "12.5", 5), product(2, QStringLiteral("Shampoo"), 0.5, QJsonValue::Null),
                        product(3, QStringLiteral("cafeteira"), QJsonValue::Null, "1234.56")};
        // `product()` always writes a name, so the key is removed afterwards to get a product that
        // has none.
        QJsonObject nameless = product(4, QString(), 1, "1.00");
        nameless.remove(QStringLiteral("name"));
        rig.products.append(nameless);
        // Ids 5 to 14 add ten products to the four above. The total of 14 is more than one page of
        // ten, which the range text "1–10 de 14" relies on.
        for (int i = 5; i <= 14; ++i)
            rig.products.append(product(i, QStringLiteral("Item %1").arg(i), i, "2.00"));
        auto *page = rig.open<inventory::Products>(HomeScreen::Products);
        QVERIFY(page);
        QTRY_COMPARE(page->allProducts().size(), 14);
        PagedTable *table = page->list()->table();
        const QAbstractItemModel *rows = table->view()->model();
        // The model holds the rows of the current page only, hence 10 and not 14.
        QCOMPARE(rows->rowCount(), 10);
        QCOMPARE(table->rangeText(), QStringLiteral("1–10 de 14"));
        // Whole quantities gain a decimal, so 3 becomes "3.0", while the price string "12.5" is
        // padded to "12,50".
        QCOMPARE(rowTexts(rows, 0), (QStringList{QStringLiteral("Café Expresso"), QStringLiteral("3.0"), QStringLiteral("5.0"), money("12,50"), QStringLiteral("AJUSTE")}));
        // A null price is shown as zero, but a missing minimum leaves its cell empty.
        QCOMPARE(rowTexts(rows, 1), (QStringList{QStringLiteral("Shampoo"), QStringLiteral("0.5"), QString(), money("0,00"), QStringLiteral("AJUSTE")}));
        // A null quantity gives an empty cell, unlike a null price. The amount 1234.56 also shows
        // the thousands separator.
        QCOMPARE(rowTexts(rows, 2), (QStringList{QStringLiteral("cafeteira"), QString(), QString(), money("1.234,56"), QStringLiteral("AJUSTE")}));
        QCOMPARE(rows->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Qtd. Disponível"));
        QCOMPARE(rows->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Qtd. Mínima"));
        // Each row of the page carries its picture and "AJUSTE"; no photo: the default picture.
        for (int r = 0; r < 10; ++r) {
            QVERIFY(!page->list()->adjustRect(r).isEmpty());
            QVERIFY(!page->list()->pictureRect(r).isEmpty());
        }
        // Row 10 would be the eleventh product, which lies on the next page, so it has no area to
        // click.
        QVERIFY(page->list()->adjustRect(10).isEmpty());
        QCOMPARE(page->list()->pictureState(0), NetworkImage::State::Fallback);
        renderForLook(rig.root->window(), QStringLiteral("products"));

        // Taken after the first load and compared again at the end, so a request caused by typing
        // or clearing would show up as a difference.
        const int requests = int(rig.server.requests().size());
        QTest::keyClicks(page->searchField(), QStringLiteral("CAF"));
        QCOMPARE(shownNames(page), (QStringList{QStringLiteral("Café Expresso"), QStringLiteral("cafeteira")}));
        // The model pointer fetched before the search is still the one in use, and it follows the
        // filter without a wait.
        QCOMPARE(rows->rowCount(), 2);
        QTest::keyClicks(page->searchField(), QStringLiteral("E"));
        QCOMPARE(shownNames(page), QStringList{QStringLiteral("cafeteira")}); // "CAFE" does not find "Café"
        page->searchField()->clear();
        QCOMPARE(page->filteredProducts().size(), 14);
        // Clearing restores the order the server sent, and the nameless product, which "CAF" had
        // hidden, is back in fourth place.
        QCOMPARE(shownNames(page).mid(0, 4), (QStringList{QStringLiteral("Café Expresso"), QStringLiteral("Shampoo"),
                                                          QStringLiteral("cafeteira"), QStringLiteral("<none>")}));
        QCOMPARE(int(rig.server.requests().size()), requests);
    }

    // The pictures drawn in the name cells: one the server sends is shown once it arrives, one
    // that cannot be read leaves the default picture, and a click on a product's picture opens
    // it large (a product without one opens nothing).
    void productPictures()
    {
        // The order of these declarations matters. Locals are destroyed in reverse, so the rig and
        // its widgets go first, then the shared pointer is reset, and the loader itself goes last.
        PictureLoader loader{QString()};
        PictureLoader::setShared(&loader);
        const auto restore = qScopeGuard([] { PictureLoader::setShared(nullptr); });
        StockRig rig;
        QImage image(QSize(80, 60), QImage::Format_RGB32);
        // One solid colour, saved in a lossless format, lets a single pixel be compared exactly
        // later, however the picture is scaled or cropped in its cell.
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        rig.server.setHandler("/pictures/red.png", [png](const RecordedRequest &) {
            ScriptedAnswer a;
            a.headers = {{"Content-Type", "image/png"}};
            a.body = png;
            return a;
        });
        // The answer claims to be a PNG but its bytes do not decode, so it is the reading of the
        // picture that fails, not the request.
        rig.server.setHandler("/pictures/broken.png", [](const RecordedRequest &) {
            ScriptedAnswer a;
            a.headers = {{"Content-Type", "image/png"}};
            a.body = "not a picture";
            return a;
        });
        QJsonObject red = product(1, QStringLiteral("Batom"), 1, "1.00");
        // The photo has to be a full address, and the recording server supplies its first part, so
        // the rig must exist before these products are built.
        red.insert(QStringLiteral("photo"), rig.server.baseAddress() + QStringLiteral("/pictures/red.png"));
        QJsonObject broken = product(2, QStringLiteral("Blush"), 1, "1.00");
        broken.insert(QStringLiteral("photo"), rig.server.baseAddress() + QStringLiteral("/pictures/broken.png"));
        rig.products = {red, broken, product(3, QStringLiteral("Rímel"), 1, "1.00")};
        auto *page = rig.open<inventory::Products>(HomeScreen::Products);
        QVERIFY(page);
        QTRY_COMPARE(page->allProducts().size(), 3);
        inventory::ProductsListView *list = page->list();
        // The picture arrives after the list does. The grab below needs this wait, or the cell
        // could still be drawn without it.
        QTRY_COMPARE(list->pictureState(0), NetworkImage::State::Loaded);
        QTRY_COMPARE(list->pictureState(1), NetworkImage::State::Fallback);
        QCOMPARE(list->pictureState(2), NetworkImage::State::Fallback);
        const QImage shown = list->table()->view()->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(list->pictureRect(0).center()), QColor(Qt::red));

        QWidget *viewport = list->table()->view()->viewport();
        // The product without a photo is clicked first, while no dialog is open. The dialog found
        // after the second click can then only come from the first row's picture.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->pictureRect(2).center());
        QVERIFY(!rig.top<QDialog>());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->pictureRect(0).center());
        QTRY_VERIFY(rig.top<QDialog>());
    }

    // "AJUSTE" on a product: the adjustment goes out with the product's id, and 3 seconds after
    // the dialog closed the list loads again, every product shown whatever the search holds.
    void productAdjustmentReloads()
    {
        StockRig rig;
        rig.products = {product(1, QStringLiteral("Café"), 3, "1.00"), product(7, QStringLiteral("Chá"), 2, "1.00")};
        rig.answerAdjust(7, 201);
        auto *page = rig.open<inventory::Products>(HomeScreen::Products);
        QVERIFY(page);
        QTRY_COMPARE(page->allProducts().size(), 2);
        page->searchField()->insert(QStringLiteral("chá")); // typed: insert() takes what the keyboard would
        QCOMPARE(page->filteredProducts().size(), 1);
        // The filter has left "Chá" alone in row 0, although it is the second product of the full
        // list. The id 7 checked below shows that the click is resolved against the filtered rows.
        QTest::mouseClick(page->list()->table()->view()->viewport(), Qt::LeftButton, {},
                          page->list()->adjustRect(0).center());
        Fit *fit = rig.top<Fit>();
        QVERIFY(fit);
        QCOMPARE(fit->itemId(), 7);
        QTest::keyClicks(fit->quantityField(), QStringLiteral("4"));
        QTest::keyClicks(fit->reasonField(), QStringLiteral("  Contagem "));
        // Changes the stock from 2 to 6 on the server side after the first load, so the value 6
        // can reach the page only through a new load.
        rig.products[1] = product(7, QStringLiteral("Chá"), 6, "1.00");
        QTest::mouseClick(fit->saveButton(), Qt::LeftButton);
        // The list load is the first request and the adjustment the second. The reload comes
        // seconds later, so `last()` is still the adjustment here.
        QVERIFY(rig.server.waitForRequests(2));
        const QJsonObject body = QJsonDocument::fromJson(rig.server.last().body).object();
        // The reason was typed with spaces on both sides and goes out trimmed.
        QCOMPARE(body.value("reason").toString(), QStringLiteral("Contagem"));
        // The direction travels as the text "true", not as a JSON boolean; `toString()` on a
        // boolean would give an empty string and fail.
        QCOMPARE(body.value("operator").toString(), QStringLiteral("true"));
        QCOMPARE(body.value("quantity").toInteger(), 4);
        QTRY_COMPARE(rig.topMessage(), QString()); // no error
        // The card opens over the dialog; the one-second closing takes the card, the card's own
        // closing the dialog.
        QTRY_VERIFY(rig.top<SuccessCard>());
        QTRY_VERIFY(!rig.top<SuccessCard>());
        QCOMPARE(rig.count(kProducts), 1); // still waiting for the 3-second reload
        // The longer timeout leaves room for the 3-second delay on top of the request itself.
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(kProducts), 2, 6000);
        QTRY_COMPARE(page->allProducts().at(1).available, std::optional<double>(6));
        QCOMPARE(page->filteredProducts().size(), 2); // the search text no longer filters
        QCOMPARE(page->searchField()->text(), QStringLiteral("chá"));
        // A depth of 1 means that card and dialog are both off the stack and only the home page
        // remains.
        QTRY_COMPARE(rig.nav()->depth(), 1);
    }

    // The adjustment dialog's checks: messages for empty fields, a quantity that is not whole
    // sends nothing and keeps the dialog, only digits, "," and "." can be typed.
    void adjustmentChecks_data()
    {
        // An empty message column means that no message may be shown for that field.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("quantityMessage");
        QTest::addColumn<QString>("reasonMessage");
        QTest::newRow("both empty") << QString() << QString() << QStringLiteral("Digite a quantidade.") << QStringLiteral("Digite o motivo / razão.");
        QTest::newRow("reason empty") << QStringLiteral("5") << QString() << QString() << QStringLiteral("Digite o motivo / razão.");
        QTest::newRow("quantity empty") << QString() << QStringLiteral("Quebra") << QStringLiteral("Digite a quantidade.") << QString();
        // The text passes the check for an empty field, so neither message appears; the only
        // visible effect is that the dialog stays open and nothing is sent.
        QTest::newRow("2,5 is not whole") << QStringLiteral("2,5") << QStringLiteral("Quebra") << QString() << QString();
        // The value is a whole number, but the written decimal point is enough to refuse it.
        QTest::newRow("2.0 is not whole") << QStringLiteral("2.0") << QStringLiteral("Quebra") << QString() << QString();
        // The letters never get into the field, so saving meets an empty quantity and gives the
        // same message as the row for it.
        QTest::newRow("letters are not typed") << QStringLiteral("ab") << QStringLiteral("Quebra") << QStringLiteral("Digite a quantidade.") << QString();
    }
    void adjustmentChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(QString, quantityMessage);
        QFETCH(QString, reasonMessage);
        StockRig rig;
        rig.start();
        Fit *fit = Fit::open(*rig.context, 3, [] {});
        // Also checks that the dialog puts the focus on the quantity by itself, before any key is
        // sent.
        QTRY_COMPARE(QApplication::focusWidget(), fit->quantityField());
        QTest::keyClicks(fit->quantityField(), typed);
        QTest::keyClicks(fit->reasonField(), reason);
        QTest::mouseClick(fit->saveButton(), Qt::LeftButton);
        QCOMPARE(fit->quantityErrorShown(), quantityMessage);
        QCOMPARE(fit->reasonErrorShown(), reasonMessage);
        // An accepted save closes the dialog after about a second, so checking earlier would find
        // it open in either case.
        QTest::qWait(1200); // past the closing delay of a save
        QCOMPARE(rig.top<Fit>(), fit);
        // No list page was opened here, so the expected total is zero and not one.
        QCOMPARE(rig.server.requests().size(), 0);
    }

    // The direction: entry at first, "Saída" then "Entrada" leaves it at entry; an exit goes
    // out as "false". A failed adjustment shows its "Erro" dialog.
    void adjustmentDirection()
    {
        StockRig rig;
        rig.start();
        rig.answerAdjust(3, 201);
        int done = 0;
        // The callback counts its own calls, so a repeated completion would be noticed as well as
        // a missing one.
        Fit *fit = Fit::open(*rig.context, 3, [&done] { ++done; });
        QCOMPARE(fit->direction(), Fit::Direction::Entry);
        fit->exitButton()->click();
        QCOMPARE(fit->direction(), Fit::Direction::Exit);
        fit->entryButton()->click();
        QCOMPARE(fit->direction(), Fit::Direction::Entry);
        // Back to exit after the round trip, so that the request below has to carry "false" and
        // not the initial direction.
        fit->exitButton()->click();
        renderForLook(fit, QStringLiteral("fit"));
        QTest::keyClicks(fit->quantityField(), QStringLiteral("2"));
        QTest::keyClicks(fit->reasonField(), QStringLiteral("Avaria"));
        QTest::mouseClick(fit->saveButton(), Qt::LeftButton);
        QTest::mouseClick(fit->saveButton(), Qt::LeftButton); // a second press sends nothing more
        QVERIFY(rig.server.waitForRequests(1));
        QCOMPARE(QJsonDocument::fromJson(rig.server.last().body).object().value("operator").toString(), QStringLiteral("false"));
        QTRY_COMPARE(done, 1);
        QTRY_COMPARE(rig.nav()->depth(), 1);
        // Checked only after the dialog has closed, which gives a second request from the double
        // press time to arrive.
        QCOMPARE(rig.server.requests().size(), 1);

        rig.answerAdjust(4, 422);
        Fit::open(*rig.context, 4, [] {});
        QTest::keyClicks(rig.top<Fit>()->quantityField(), QStringLiteral("1"));
        QTest::keyClicks(rig.top<Fit>()->reasonField(), QStringLiteral("x"));
        rig.top<Fit>()->save();
        // `topMessage()` joins title, text and button with "|", so one comparison covers the whole
        // dialog.
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possivel realizar o ajuste|Fechar"));
    }

    // The supplies: 20 placeholder rows for the first second even when the answer is there,
    // then the rows; the local search; "AJUSTE" reloads the list one second after.
    void suppliesList()
    {
        StockRig rig;
        // One complete supply, one without a minimum and one without a name; the missing values
        // must become empty cells and not drop the row.
        rig.materials = {QJsonObject{{"id", 1}, {"name", "Luva"}, {"available", 10}, {"minimum_quantity", 2}},
                         QJsonObject{{"id", 2}, {"name", "Água oxigenada"}, {"available", 3}},
                         QJsonObject{{"id", 3}, {"available", 1}, {"minimum_quantity", 1}}};
        rig.answerAdjust(2, 201);
        auto *page = rig.open<Mymaterials>(HomeScreen::Supplies);
        QVERIFY(page);
        QTRY_COMPARE(page->allMaterials().size(), 3);
        MymaterialsListView *list = page->list();
        // The three supplies have already been received at this point, so it is the time that
        // keeps the placeholder up and not a pending answer.
        QVERIFY(list->isLoading());
        QVERIFY(list->placeholder()->isVisible());
        // 20 placeholder rows with 4 shimmering pieces each make 80.
        QCOMPARE(list->placeholder()->findChildren<Shimmer *>().size(), 80);
        renderForLook(rig.root->window(), QStringLiteral("supplies-loading"));
        QTRY_VERIFY(!list->isLoading());
        QVERIFY(list->table()->isVisible());
        QTableWidget *t = list->table();
        QCOMPARE(t->rowCount(), 3);
        auto row = [t](int r) { return QStringList{t->item(r, 0)->text(), t->item(r, 1)->text(), t->item(r, 2)->text()}; };
        QCOMPARE(row(0), (QStringList{QStringLiteral("Luva"), QStringLiteral("10"), QStringLiteral("2")}));
        QCOMPARE(row(1), (QStringList{QStringLiteral("Água oxigenada"), QStringLiteral("3"), QString()}));
        QCOMPARE(row(2), (QStringList{QString(), QStringLiteral("1"), QStringLiteral("1")}));
        QCOMPARE(t->rowHeight(0), 35);
        renderForLook(rig.root->window(), QStringLiteral("supplies"));

        page->searchField()->insert(QStringLiteral("ÁGUA"));
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("Água oxigenada"));
        // The key is added to the text already there, so the search becomes "ÁGUAX", which matches
        // nothing.
        QTest::keyClicks(page->searchField(), QStringLiteral("X"));
        QCOMPARE(t->rowCount(), 0);
        page->searchField()->clear();
        QCOMPARE(t->rowCount(), 3);

        // Row 1 holds the supply with id 2, so the id checked below cannot be confused with the
        // row number.
        list->adjustButton(1)->click();
        Fit *fit = rig.top<Fit>();
        QVERIFY(fit);
        QCOMPARE(fit->itemId(), 2);
        QTest::keyClicks(fit->quantityField(), QStringLiteral("5"));
        QTest::keyClicks(fit->reasonField(), QStringLiteral("Compra"));
        fit->save();
        QTRY_COMPARE(rig.count("/private/v1/adjusts/2", "POST"), 1);
        // The first GET filled the list and the second is the reload; the POST of the adjustment
        // goes to another path.
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(kMaterials), 2, 5000);
    }

    // "NOVO INSUMO": the checks on "CONFIRMAR", and a valid supply sent with its integers, the
    // dialog closed at once, the card shown, the list loaded on closing and a second later.
    void newSupplyChecks_data()
    {
        // Both lists hold name, available quantity and minimum in that order; `newSupplyChecks()`
        // indexes them by position.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("messages");
        // Used in both lists: as a field left empty and as a field for which no message is
        // expected.
        const QString ok;
        QTest::newRow("all empty") << QStringList{ok, ok, ok}
                                   << QStringList{QStringLiteral("O nome é obrigatório."), QStringLiteral("A quantidade disponível é obrigatória."),
                                                  QStringLiteral("A quantidade mínima é obrigatória.")};
        // "dois" gets the message about integers, not the one for an empty field, so letters do
        // reach this field, unlike the quantity of the adjustment dialog.
        QTest::newRow("not integers") << QStringList{QStringLiteral("Luva"), QStringLiteral("1,5"), QStringLiteral("dois")}
                                      << QStringList{ok, QStringLiteral("A quantidade disponível deve ser um número inteiro."),
                                                     QStringLiteral("A quantidade mínima deve ser um número inteiro.")};
        QTest::newRow("a decimal point") << QStringList{QStringLiteral("Luva"), QStringLiteral("10"), QStringLiteral("2.0")}
                                         << QStringList{ok, ok, QStringLiteral("A quantidade mínima deve ser um número inteiro.")};
    }
    void newSupplyChecks()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        StockRig rig;
        rig.start();
        NewMaterials *dialog = NewMaterials::open(*rig.context, [] {});
        QTest::keyClicks(dialog->nameField(), typed[0]);
        QTest::keyClicks(dialog->availableField(), typed[1]);
        QTest::keyClicks(dialog->minimumField(), typed[2]);
        dialog->confirm();
        // Read straight after `confirm()` without waiting, so the checks have to finish within
        // that call.
        QCOMPARE((QStringList{dialog->errorShown("name"), dialog->errorShown("available"), dialog->errorShown("minimum")}), messages);
        QCOMPARE(rig.top<NewMaterials>(), dialog);
        QCOMPARE(rig.server.requests().size(), 0);
    }

    void newSupplyRegistered()
    {
        StockRig rig;
        auto *page = rig.open<Mymaterials>(HomeScreen::Supplies);
        QVERIFY(page);
        // Waits for the opening load, so that the GET count further down starts from a known 1.
        QTRY_COMPARE(rig.count(kMaterials), 1);
        page->newButton()->click();
        auto *dialog = rig.top<NewMaterials>();
        QVERIFY(dialog);
        renderForLook(dialog, QStringLiteral("new-supply"));
        dialog->nameField()->insert(QStringLiteral("Touca descartável"));
        QTest::keyClicks(dialog->availableField(), QStringLiteral("10"));
        QTest::keyClicks(dialog->minimumField(), QStringLiteral("2"));
        dialog->confirm();
        // There is no wait here on purpose: the dialog must be gone when `confirm()` returns,
        // before the server's answer has been handled.
        QVERIFY(!rig.top<NewMaterials>());
        QTRY_COMPARE(rig.count(kMaterials, "POST"), 1);
        // Whole objects are compared, so an extra key or a number sent as a string would fail. The
        // available quantity goes out under the name `initial_quantity`.
        QCOMPARE(rig.lastBody("POST").value("material").toObject(),
                 (QJsonObject{{"name", "Touca descartável"}, {"initial_quantity", 10}, {"minimum_quantity", 2}}));
        QTRY_VERIFY(rig.top<SuccessCard>());
        // One GET from opening the page plus the two reloads make 3; the registration itself is a
        // POST and is not counted.
        QTRY_COMPARE_WITH_TIMEOUT(rig.count(kMaterials), 3, 5000); // on closing, and a second later
        QTRY_COMPARE(rig.nav()->depth(), 1);

        // A minimum of -1 passes the checks; the service refuses it and the "Erro" dialog shows.
        rig.registrationStatus = 422;
        page->newButton()->click();
        dialog = rig.top<NewMaterials>();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Luva"));
        QTest::keyClicks(dialog->availableField(), QStringLiteral("1"));
        QTest::keyClicks(dialog->minimumField(), QStringLiteral("-1"));
        dialog->confirm();
        QTRY_COMPARE(rig.topMessage(), QStringLiteral("Erro|Não foi possivel realizar o cadastro|Fechar"));
        // A missing key would read as 0 here, so -1 proves that the negative value was really
        // sent.
        QCOMPARE(rig.lastBody("POST").value("material").toObject().value("minimum_quantity").toInteger(), -1);
    }

    // The drawer offers the supplies under "Estoque" and the report under "Relatórios", both
    // only online.
    void drawerEntries()
    {
        StockRig rig;
        rig.start();
        auto *home = new HomePage(*rig.context, HomeScreen::Sale);
        rig.nav()->replaceAll(home);
        home->openDrawer();
        home->drawerEntry(QStringLiteral("Insumos"))->click();
        QCOMPARE(home->selectedIndex(), 6);
        QVERIFY(qobject_cast<Mymaterials *>(home->body()));
        home->openDrawer();
        home->drawerEntry(QStringLiteral("Vendas por Profissional"))->click();
        QCOMPARE(home->selectedIndex(), 8);
        // Moving to a cellular transport is enough for the drawer to dim the group; the next lines
        // read the result without waiting, so the change must take effect at once.
        rig.network.publish(Medium::Cellular);
        home->openDrawer();
        QVERIFY(home->drawerEntry(QStringLiteral("Relatórios"))->property("dimmed").toBool());
        home->drawerEntry(QStringLiteral("Insumos"))->click();
        // The click on the supplies entry changes nothing: the index stays at the report's 8 and
        // does not return to 6.
        QCOMPARE(home->selectedIndex(), 8);
    }
};

// The test class is declared in a .cpp file, so the output of moc has to be included at the end of
// it for its slots to be found.
QTEST_MAIN(StockScreensTest)
#include "test_stock_screens.moc"
