/*
 * Exercises the ways a product gets into the sale: a scanned code, a code typed in a dialog, a
 * search and a weight. init() builds a recording server, the services and a window with the sale
 * screen for each test, and cleanup() takes them down in reverse. A test scripts the answers,
 * sends keys or clicks, then waits and checks three things: the requests recorded, the cart and
 * the navigator's depth. The scanner's timing comes from a hand-moved clock, so the gap between
 * keys is exact whatever the speed of the machine.
 */
#include "models/sale_cart.h"
#include "routes/navigator.h"
#include "services/api_service.h"
#include "services/network_service.h"
#include "services/session_store.h"
#include "shell/app_context.h"
#include "shell/theme.h"
#include "support/json_fixture.h"
#include "support/recording_http_server.h"
#include "views/sales/barcode_listener.h"
#include "views/sales/code_area.h"
#include "views/sales/modal_cod.h"
#include "views/sales/modal_kg.h"
#include "views/sales/modal_products.h"
#include "views/sales/sales_page.h"
#include "widgets/warning_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace brisqa;
using namespace brisqa::test;

namespace {

const QByteArray kBarcodePath = "/private/v1/products/get_product_by_barcode";
const QByteArray kItemsPath = "/private/v1/items/list";

// Gives the first value under the name. A parameter that is absent and one that is empty both come
// back as an empty string, and the callers treat them alike.
QString queryValue(const RecordedRequest &r, const QString &name)
{
    for (const auto &[key, value] : r.queryItems())
        if (key == name)
            return value;
    return {};
}

} // namespace

// One object serves all tests and data rows, so its fields outlive a single test. init() has to
// renew the pointers and empty the scripted answers. The clock is not reset and only moves
// forward, which does no harm because only differences between key times matter.
class ItemEntryTest : public QObject
{
    Q_OBJECT

    // The sale screen of a window on a recording server; another home screen can be shown
    // instead of it.
    RecordingHttpServer *server = nullptr;
    // The store and the server are plain owned pointers, created in init() and deleted by hand in
    // cleanup(). They must outlive the smart pointers below, which are built on them.
    SessionStore *store = nullptr;
    Settings settings;
    std::unique_ptr<ApiService> api;
    std::unique_ptr<NetworkService> network;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;
    // From here to codeArea the pointers are borrowed from the widgets under the window. They are
    // good only between init() and cleanup(), which resets the window.
    QStackedWidget *screens = nullptr;
    QWidget *otherScreen = nullptr;
    QLineEdit *otherField = nullptr;
    SalesPage *page = nullptr;
    CodeArea *codeArea = nullptr;
    qint64 now = 1000; // the listener's clock, in ms
    QHash<QString, QByteArray> barcodeAnswers; // barcode -> answer body (absent: 404)
    // The common answer for searches that have no entry of their own in searchAnswers. init() sets
    // it to an empty result.
    QByteArray searchAnswer;
    QHash<QString, ScriptedAnswer> searchAnswers; // search text -> answer, before searchAnswer

    // withSearch leaves out list requests that carry no search text, so a plain load of the item
    // list is not counted as a search. The result holds copies in recorded order.
    QList<RecordedRequest> requestsTo(const QByteArray &path, bool withSearch = false) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server->requests())
            if (r.path == path && (!withSearch || !queryValue(r, QStringLiteral("search")).isEmpty()))
                out << r;
        return out;
    }
    // Null when the uppermost route is of another type, so it serves both as a wait condition and
    // as a check of which dialog is open.
    template <typename T> T *top() const { return qobject_cast<T *>(context->navigator->top()); }
    SaleCart *cart() const { return page->cart(); }

    // Keys as a scanner or a person sends them: each key `gapMs` after the previous one.
    void typeKeys(QWidget *target, const QString &keys, qint64 gapMs)
    {
        // The clock moves before each key, so the first key also lies gapMs after whatever came
        // before it. No real time passes between keys. The characters must be Latin-1, since they
        // are converted to a single byte.
        for (QChar c : keys) {
            now += gapMs;
            QTest::keyClick(target, c.toLatin1());
        }
    }
    void scan(const QString &code, qint64 gapMs = 5, QWidget *target = nullptr)
    {
        // Without a target the keys go to the window itself, not to an input. Return follows at
        // the same pace and ends the code; an empty code sends Return alone.
        target = target ? target : window.get();
        typeKeys(target, code, gapMs);
        now += gapMs;
        QTest::keyClick(target, Qt::Key_Return);
    }
    // The search dialog opened on `text`, once its `lines` result lines show (null if they never do).
    ModalProducts *searchFor(const QString &text, int lines)
    {
        // The text is set in one step, so the field changes once instead of once for each letter.
        // The wait needs both the end of loading and the line count, and allows 2 s beyond the
        // list's loading time. Null is returned instead of checking here, because QVERIFY leaves
        // its function with a bare return; the caller must check.
        ModalProducts *search = ModalProducts::open(*context);
        search->searchField()->setText(text);
        const bool shown = QTest::qWaitFor(
            [&] { return !search->list()->isLoading() && search->list()->lines().size() == lines; },
            ProductsListView::loadingMs + 2000);
        return shown ? search : nullptr;
    }
    // Lets a request that was wrongly started reach the server before checking there was none.
    void settle() { QTest::qWait(150); }

    void snapshot(QWidget *w, const char *name)
    {
        // Pictures are written only when the variable names a folder, so an ordinary run leaves no
        // files. The whole window is grabbed, which shows a dialog together with what lies behind
        // it.
        const QString dir = qEnvironmentVariable("BRISQA_SNAPSHOT_DIR");
        if (!dir.isEmpty())
            w->window()->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

private slots:
    // Applied once to the application, before init() creates the first widget.
    void initTestCase() { theme::apply(*qApp); }

    void init()
    {
        server = new RecordingHttpServer;
        // Answers left by the previous test or row would otherwise be served again in this one.
        barcodeAnswers.clear();
        searchAnswers.clear();
        searchAnswer = jsonText("{'content': []}");
        // The handler reads the map when a request arrives, not when it is installed. A test can
        // therefore add its answers after init(), as long as it does so before the scan.
        server->setHandler(kBarcodePath, [this](const RecordedRequest &r) {
            const QString code = queryValue(r, QStringLiteral("barcode"));
            if (!barcodeAnswers.contains(code))
                return ScriptedAnswer::json(404, jsonText("{'messages': 'Produto não encontrado'}"));
            return ScriptedAnswer::json(200, barcodeAnswers.value(code));
        });
        server->setHandler(kItemsPath, [this](const RecordedRequest &r) {
            // A list request without search text always gets an empty list. With text, the answer
            // set for exactly that text comes first and the common one otherwise.
            const QString text = queryValue(r, QStringLiteral("search"));
            if (text.isEmpty())
                return ScriptedAnswer::json(200, jsonText("{'content': []}"));
            return searchAnswers.value(text, ScriptedAnswer::json(200, searchAnswer));
        });
        store = new SessionStore;
        settings = Settings::defaults();
        // The address comes from the server just created, so the server has to exist before the
        // settings are completed and handed to the ApiService.
        settings.serviceBaseAddress = server->baseAddress();
        settings.requestTimeoutSeconds = 10;
        api = std::make_unique<ApiService>(*store, settings);
        network = std::make_unique<NetworkService>(false);
        context = std::unique_ptr<AppContext>(new AppContext { settings, *store, *api, *network });

        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        context->navigator = new Navigator(window.get());
        screens = new QStackedWidget;
        // The sale screen is one of two pages in a stack. Switching the stack hides it without
        // destroying it, which the visibility tests rely on.
        page = new SalesPage(*context);
        otherScreen = new QWidget;
        otherField = new QLineEdit(otherScreen);
        screens->addWidget(page);
        screens->addWidget(otherScreen);
        context->navigator->replaceAll(screens);
        codeArea = page->findChild<CodeArea *>();
        QVERIFY(codeArea);
        // Replaces the listener's time source with the field that typeKeys() advances. With real
        // time, a slow run could stretch a 5 ms gap and turn a scan into slow typing.
        codeArea->listener()->setClock([this] { return now; });
        window->show();
        // Whether a scan is taken depends on the code area being on screen, so the window has to
        // be exposed before any test begins.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The reverse of the building order. The widgets go first because they work on the
        // context, then the context and the services it was given. The store follows the
        // ApiService made from it, and the server goes last.
        window.reset();
        context.reset();
        network.reset();
        api.reset();
        delete store;
        delete server;
    }

    void virtualKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("added"); // "" when the key adds nothing
        QTest::newRow("main digit") << int(Qt::Key_7) << 0 << QStringLiteral("7");
        QTest::newRow("letter") << int(Qt::Key_Q) << 0 << QStringLiteral("Q");
        QTest::newRow("shifted letter") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << QStringLiteral("Q");
        // The same digit counts on the main keys and not on the keypad: only the modifier differs
        // between this row and the first.
        QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << QString();
        QTest::newRow("function") << int(Qt::Key_F5) << 0 << QString();
        QTest::newRow("arrow") << int(Qt::Key_Left) << 0 << QString();
        QTest::newRow("modifier") << int(Qt::Key_Shift) << 0 << QString();
        // Minus adds the character with code 0xBD, not "-". It is no digit, so it ends up in the
        // text without making it a number.
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << QString(QChar(0xBD));
        QTest::newRow("control chord") << int(Qt::Key_R) << int(Qt::ControlModifier) << QString();
        // On Windows, AltGr is reported as Ctrl and Alt together. Such a key types a character and
        // is kept, while Ctrl alone, in the row above, is a command and adds nothing.
        QTest::newRow("AltGr on Windows")
            << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier) << QStringLiteral("Q");
    }
    void virtualKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, added);
        // A key that adds nothing gives an empty result, turned into an empty string here so that
        // one column can describe both cases.
        const auto c = BarcodeListener::virtualKeyChar(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(c ? QString(*c) : QString(), added);
        // Only the Enter of the main keys ends a code; the one on the keypad does not.
        QVERIFY(BarcodeListener::isMainEnter(Qt::Key_Return, Qt::NoModifier));
        QVERIFY(!BarcodeListener::isMainEnter(Qt::Key_Enter, Qt::KeypadModifier));
    }

    void scannedCodeIsLookedUpAndShownForFiveSeconds()
    {
        barcodeAnswers[QStringLiteral("7891234567895")]
            = jsonText("{'content': {'id': 31, 'name': 'Shampoo', 'price': '12.50', 'available': 4}}");
        scan(QStringLiteral("7891234567895"));
        // Compared straight after Return, without a wait: the code is shown as soon as it is
        // taken, before the lookup is answered.
        QCOMPARE(codeArea->text(), QStringLiteral("CÓDIGO: 7891234567895"));
        QVERIFY(QTest::qWaitFor([&] { return cart()->count() == 1; }));
        const auto lookups = requestsTo(kBarcodePath);
        QCOMPARE(lookups.size(), 1);
        QCOMPARE(lookups.first().query, QByteArray("barcode=7891234567895"));
        const CartRow &row = cart()->row(0);
        QCOMPARE(row.name, QStringLiteral("Shampoo"));
        QCOMPARE(row.quantity, Quantity::units(1));
        // The price arrives as the text "12.50" and becomes 1250 cents. The answer names no type,
        // and the row is still entered as "Product".
        QCOMPARE(row.amount, Money::fromCents(1250));
        QCOMPARE(row.itemType, QStringLiteral("Product"));
        // The hand-moved clock stands still during this wait, so the code has to disappear by real
        // time. The 2000 ms are slack on top of the display time.
        QVERIFY(QTest::qWaitFor([&] { return !codeArea->shownCode(); }, CodeArea::shownForMs + 2000));
        QCOMPARE(codeArea->text(), QStringLiteral("INSERIR CÓDIGO"));
    }

    void codesThatAreNotTaken_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        // The digits are those of the code that is accepted at 5 ms, so the pace alone makes the
        // difference. In the next row the pace is right and one letter spoils the code.
        QTest::newRow("keys 300 ms apart") << QStringLiteral("7891234567895") << 300;
        QTest::newRow("a letter") << QStringLiteral("78912A4567895") << 5;
        QTest::newRow("only Enter") << QString() << 5;
    }
    void codesThatAreNotTaken()
    {
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        scan(keys, gapMs);
        settle();
        QVERIFY(requestsTo(kBarcodePath).isEmpty());
        QCOMPARE(codeArea->text(), QStringLiteral("INSERIR CÓDIGO"));
        QCOMPARE(context->navigator->depth(), 1); // no dialog either
        // A refused code must not leave keys behind, or they would be put in front of the next
        // scan.
        QVERIFY(codeArea->listener()->buffer().isEmpty());
    }

    void leadingZerosAndAutoRepeat()
    {
        // An auto-repeated release adds nothing; the code travels as a number.
        now += 5;
        QTest::keyClick(window.get(), Qt::Key_0);
        now += 5;
        // The arguments ask for a release, not a press, with the auto-repeat flag set. Had it
        // counted, the text below would be "0042"; it is "042", from the one real click and the
        // two scanned digits.
        QTest::simulateEvent(window.get(), false, Qt::Key_0, Qt::NoModifier, QStringLiteral("0"), true);
        scan(QStringLiteral("42"));
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kBarcodePath).size() == 1; }));
        // Leading zeros are lost in the request and kept on screen: 042 is asked for as 42.
        QCOMPARE(requestsTo(kBarcodePath).first().query, QByteArray("barcode=42"));
        QCOMPARE(codeArea->text(), QStringLiteral("CÓDIGO: 042"));
    }

    void visibilityOfTheSaleScreen()
    {
        // A dialog above the sale screen does not stop scans made while its button has the focus.
        auto *dialog = new QDialog(context->navigator->window());
        // The button takes the focus without being a text input. Its keys are therefore free for
        // the listener, even though they go to another widget in another window.
        auto *dialogButton = new QPushButton(QStringLiteral("OK"), dialog);
        context->navigator->push(dialog);
        dialogButton->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return dialogButton->hasFocus(); }));
        scan(QStringLiteral("111"), 5, dialogButton);
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kBarcodePath).size() == 1; }));
        context->navigator->pop();
        QVERIFY(QTest::qWaitFor([&] { return context->navigator->depth() == 1; }));

        // Another home screen shown instead: scans are dropped.
        screens->setCurrentWidget(otherScreen);
        // The stack now shows the other page, so the sale screen still exists but cannot be seen.
        // The scan that follows would otherwise enter products into a sale nobody is looking at.
        QVERIFY(!codeArea->isOnScreen());
        scan(QStringLiteral("222"), 5, otherScreen);
        settle();
        QCOMPARE(requestsTo(kBarcodePath).size(), 1);

        screens->setCurrentWidget(page);
        // The keys still go to the other page, which is hidden now. What decides is whether the
        // code area is on screen, not which widget receives the keys.
        scan(QStringLiteral("333"), 5, otherScreen);
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kBarcodePath).size() == 2; }));
        QCOMPARE(requestsTo(kBarcodePath).last().query, QByteArray("barcode=333"));
    }

    void keysOfTextInputsAreTheirOwn_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("lookedUp");
        QTest::newRow("product search field") << QStringLiteral("search") << false;
        QTest::newRow("line edit") << QStringLiteral("lineEdit") << false;
        QTest::newRow("spin box") << QStringLiteral("spinBox") << false;
        QTest::newRow("text edit") << QStringLiteral("textEdit") << false;
        // A read-only field cannot take the text, so the scan is not its own and is looked up. It
        // is the one row expecting a lookup.
        QTest::newRow("read-only line edit") << QStringLiteral("readOnly") << true;
    }
    void keysOfTextInputsAreTheirOwn()
    {
        // A scan typed into an editable input, at a scanner's pace, belongs to that input.
        QFETCH(QString, input);
        QFETCH(bool, lookedUp);
        QWidget *target = nullptr;
        if (input == QLatin1String("search")) {
            // The search field is tested in its real dialog. The other inputs are bare widgets in
            // a plain dialog, made according to the row.
            target = ModalProducts::open(*context)->searchField();
        } else {
            auto *dialog = new QDialog(context->navigator->window());
            if (input == QLatin1String("spinBox"))
                target = new QDoubleSpinBox(dialog);
            else if (input == QLatin1String("textEdit"))
                target = new QPlainTextEdit(dialog);
            else
                target = new QLineEdit(dialog);
            if (input == QLatin1String("readOnly"))
                static_cast<QLineEdit *>(target)->setReadOnly(true);
            context->navigator->push(dialog);
        }
        target->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return target->hasFocus(); }));
        scan(QStringLiteral("7891234567895"), 5, target);
        settle();
        // Exactly one lookup for the read-only field and none for the others. The buffer is empty
        // either way, because the code was either taken or never collected.
        QCOMPARE(requestsTo(kBarcodePath).size(), lookedUp ? 1 : 0);
        QCOMPARE(bool(codeArea->shownCode()), lookedUp);
        QVERIFY(codeArea->listener()->buffer().isEmpty());

        // Keys typed into an input also break off a code being read around them.
        if (lookedUp)
            return;
        // Every gap is 5 ms, so it is the "3" in the input and not the pace that breaks off the
        // "12". Only "45" is looked up; if the input's key were merely skipped, the request would
        // be for 1245.
        typeKeys(window.get(), QStringLiteral("12"), 5);
        typeKeys(target, QStringLiteral("3"), 5);
        scan(QStringLiteral("45"), 5, window.get());
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kBarcodePath).size() == 1; }));
        QCOMPARE(requestsTo(kBarcodePath).first().query, QByteArray("barcode=45"));
    }

    void areaScrolledOutOfViewIsNotOnScreen()
    {
        auto *scroll = new QScrollArea;
        auto *content = new QWidget;
        // The content is 3000 high, the area sits at 2500 and the view is only 200 high. The area
        // belongs to the page being shown yet lies outside the visible part, which must not count
        // as on screen until it is scrolled to.
        content->setFixedSize(400, 3000);
        auto *area = new CodeArea({}, {}, content);
        area->move(0, 2500);
        scroll->setWidget(content);
        scroll->resize(400, 200);
        screens->addWidget(scroll);
        screens->setCurrentWidget(scroll);
        QVERIFY(!area->isOnScreen());
        scroll->ensureWidgetVisible(area);
        QVERIFY(area->isOnScreen());
    }

    void barcodeLookupOutcomes_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: the service answers 404
        QTest::addColumn<QString>("warning"); // empty: the product is added
        const QString invalid = QStringLiteral("Código de barras inválido, tente novamente!");
        // No stock does not stop a scanned product. It is the missing figure, in a row further
        // down, that is refused, so zero and absent have to stay distinct.
        QTest::newRow("out of stock is added")
            << jsonText("{'content': {'id': 5, 'name': 'Creme', 'price': '9.90', 'available': 0}}")
            << QString();
        QTest::newRow("unknown code") << QByteArray() << invalid;
        QTest::newRow("no product") << jsonText("{'content': null}") << invalid;
        QTest::newRow("no stock figure")
            << jsonText("{'content': {'id': 5, 'name': 'Creme', 'price': '9.90'}}") << invalid;
        QTest::newRow("unreadable price")
            << jsonText("{'content': {'id': 5, 'name': 'Creme', 'price': 'x', 'available': 2}}") << invalid;
        // A weighed product without a stock figure has a warning of its own. It must come before
        // the weight dialog, so that nobody weighs something that will then be refused.
        QTest::newRow("weighed without stock figure, before weighing")
            << jsonText("{'content': {'id': 5, 'name': 'Argila', 'price': '40.00', "
                        "'capture_weight_on_scale': true}}")
            << QStringLiteral("Produto pesável sem estoque cadastrado: não foi adicionado à venda.");
    }
    void barcodeLookupOutcomes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, warning);
        if (!answer.isEmpty())
            barcodeAnswers[QStringLiteral("55")] = answer;
        // Calls the lookup directly with a number, leaving out the keys and the listener. Without
        // a scripted answer the handler replies 404.
        page->fetchProductBarCode(55);
        // Waits for either outcome, a row in the cart or a dialog. If the wrong one comes, the
        // checks below fail on it instead of the wait running out.
        QVERIFY(QTest::qWaitFor([&] { return cart()->count() == 1 || context->navigator->depth() > 1; }));
        if (warning.isEmpty()) {
            QCOMPARE(cart()->row(0).quantity, Quantity::units(1));
            // The stock of zero is carried into the row as it is, not replaced by the quantity
            // added.
            QCOMPARE(cart()->row(0).available, Quantity());
            QCOMPARE(context->navigator->depth(), 1);
        } else {
            QVERIFY(top<WarningDialog>());
            QCOMPARE(top<WarningDialog>()->text(), warning);
            QCOMPARE(context->navigator->depth(), 2);
            snapshot(top<WarningDialog>(), "entry-invalid-barcode");
            // Checked while the warning is still open: the refused product was not entered in the
            // meantime.
            QVERIFY(cart()->isEmpty());
            QTest::mouseClick(
                top<WarningDialog>()->findChild<QPushButton *>(QStringLiteral("button")), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return context->navigator->depth() == 1; }));
        }
    }

    void weighedScanAsksForTheWeight()
    {
        barcodeAnswers[QStringLiteral("2000")]
            = jsonText("{'content': {'id': 8, 'name': 'Argila', 'price': '40.00', 'available': 3, "
                       "'capture_weight_on_scale': true}}");
        scan(QStringLiteral("2000"));
        QVERIFY(QTest::qWaitFor([&] { return top<KgModal>() != nullptr; }));
        KgModal *kg = top<KgModal>();
        // The field starts at "1,0" with the text selected, so the first key typed replaces it
        // instead of being added to it.
        QVERIFY(QTest::qWaitFor([&] { return kg->field()->selectedText() == QStringLiteral("1,0"); }));
        QVERIFY(kg->field()->hasFocus());
        snapshot(kg, "entry-kgmodal");
        // The weight typed as fast as a scanner types: the keys are the field's, not a code.
        typeKeys(kg->field(), QStringLiteral("0750"), 5);
        // The field places the comma itself: the keys 0750 become "0,750", which is 0.75 in the
        // cart.
        QCOMPARE(kg->field()->text(), QStringLiteral("0,750"));
        now += 5;
        QTest::keyClick(kg->field(), Qt::Key_Return);
        // Compared without a wait, as Return adds the row at once. The dialog's own closing may
        // take longer and is waited for below.
        QCOMPARE(cart()->count(), 1);
        QCOMPARE(cart()->row(0).quantity.toDouble(), 0.75);
        QVERIFY(cart()->row(0).weightScale);
        QVERIFY(QTest::qWaitFor([&] { return context->navigator->depth() == 1; }));
        settle();
        // The only lookup is that of the first scan. Had the listener collected the weight's keys,
        // their Return would have caused a second one.
        QCOMPARE(requestsTo(kBarcodePath).size(), 1);
    }

    void scanIntoTheCodeDialogCountsOnce()
    {
        // The dialog hands the code over itself; the listener hears the same keys and must not
        // take them a second time.
        QTest::mouseClick(codeArea->findChild<QPushButton *>(QStringLiteral("insertCode")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return top<CodModal>() != nullptr && top<CodModal>()->field()->hasFocus(); }));
        // Sets the scan well apart from any earlier key, so that the code begins afresh.
        now += 1000;
        scan(QStringLiteral("7891234567895"), 5, top<CodModal>()->field());
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kBarcodePath).size() == 1; }));
        // The first wait ends with the first request. A second one for the same keys could still
        // be on its way, so the count is checked again after a pause.
        settle();
        QCOMPARE(requestsTo(kBarcodePath).size(), 1);
        QCOMPARE(codeArea->text(), QStringLiteral("CÓDIGO: 7891234567895"));
    }

    void entryDialogs()
    {
        // The code dialog: empty is refused; Enter confirms and the code is taken like a scan.
        QTest::mouseClick(codeArea->findChild<QPushButton *>(QStringLiteral("insertCode")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return top<CodModal>() != nullptr; }));
        CodModal *cod = top<CodModal>();
        QVERIFY(QTest::qWaitFor([&] { return cod->field()->hasFocus(); }));
        QTest::mouseClick(cod->confirmButton(), Qt::LeftButton);
        QCOMPARE(cod->errorText(), QStringLiteral("Por favor, insira um valor"));
        // The refused dialog stays on top, ready for another try.
        QCOMPARE(top<CodModal>(), cod);
        snapshot(cod, "entry-codmodal");
        // Set as text and not typed, so no digit passes through the key events. The listener can
        // hear only the Return below, and the one lookup has to come from the dialog.
        cod->field()->setText(QStringLiteral("0077"));
        now += 1000;
        QTest::keyClick(cod->field(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kBarcodePath).size() == 1; }));
        QCOMPARE(requestsTo(kBarcodePath).first().query, QByteArray("barcode=77"));
        // The dialog's code is treated like a scanned one: 0077 keeps its zeros on screen and is
        // requested as 77.
        QCOMPARE(codeArea->text(), QStringLiteral("CÓDIGO: 0077"));

        // The weight dialog: empty is refused, a comma is the decimal point, FECHAR gives nothing.
        QList<double> weights;
        // The starting weight 2.5 is shown as "2,5", and a confirmed weight reaches the callback.
        // The field is then cleared to test the refusal of an empty one.
        KgModal *kg = KgModal::open(context->navigator, 2.5, [&](double w) { weights << w; });
        QCOMPARE(kg->field()->text(), QStringLiteral("2,5"));
        kg->field()->clear();
        QTest::mouseClick(kg->confirmButton(), Qt::LeftButton);
        QCOMPARE(kg->errorText(), QStringLiteral("Por favor, insira um valor"));
        // Typed slowly this time, and the comma is placed all the same: 1250 is read as 1,250 and
        // given to the callback as 1.25.
        typeKeys(kg->field(), QStringLiteral("1250"), 400);
        QTest::mouseClick(kg->confirmButton(), Qt::LeftButton);
        QCOMPARE(weights, QList<double> { 1.25 });
        KgModal *cancelled = KgModal::open(context->navigator, 1, [&](double w) { weights << w; });
        QTest::mouseClick(cancelled->closeButton(), Qt::LeftButton);
        // Still the single weight confirmed before. Closing the dialog does not call the callback,
        // not even with its starting value.
        QCOMPARE(weights.size(), 1);
    }

    void weightsThatAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("Informe um peso maior que zero");
        QTest::newRow("zero grams") << QStringLiteral("0,000")
                                    << QStringLiteral("Informe um peso maior que zero");
        // A lone comma is no number and gets the same message as zero. Only an empty field has a
        // message of its own.
        QTest::newRow("unreadable") << QStringLiteral(",")
                                    << QStringLiteral("Informe um peso maior que zero");
        QTest::newRow("empty") << QString() << QStringLiteral("Por favor, insira um valor");
    }
    void weightsThatAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QList<double> weights;
        KgModal *kg = KgModal::open(context->navigator, 1, [&](double w) { weights << w; });
        // Set directly, which brings texts such as a lone comma into the field without typing
        // them.
        kg->field()->setText(text);
        QTest::keyClick(kg->field(), Qt::Key_Return);
        QCOMPARE(kg->errorText(), error);
        // A refusal has to keep the callback from running as well as show its message, and the
        // dialog stays open.
        QVERIFY(weights.isEmpty());
        QCOMPARE(top<KgModal>(), kg);
    }

    void searchSendsFromThreeCharactersAndKeepsResults()
    {
        searchAnswer = jsonText(
            "{'content': [{'id': 1, 'name': 'Shampoo Liso', 'price': '25.00', 'available': 3, 'type': "
            "'Product'},"
            "{'id': 2, 'name': 'Shampoo Cacheado', 'price': '27.00', 'available': 1, 'type': 'Product'}]}");
        ModalProducts *search = ModalProducts::open(*context);
        QVERIFY(QTest::qWaitFor([&] { return search->searchField()->hasFocus(); }));
        QCOMPARE(search->list()->message(), QStringLiteral("Digite o nome de um produto para pesquisar."));
        typeKeys(search->searchField(), QStringLiteral("sh"), 400);
        settle();
        QCOMPARE(requestsTo(kItemsPath, true).size(), 0);
        // Two letters send nothing, yet the opening hint gives way to the message for no result.
        QCOMPARE(search->list()->message(), QStringLiteral("Nenhum resultado encontrado"));
        typeKeys(search->searchField(), QStringLiteral("a"), 400);
        // The products are there as soon as the answer is read, while the list may still show that
        // it is loading. The two states are therefore waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return search->filteredProducts().size() == 2; }));
        QCOMPARE(requestsTo(kItemsPath, true).size(), 1);
        QCOMPARE(queryValue(requestsTo(kItemsPath, true).first(), QStringLiteral("search")),
            QStringLiteral("sha"));
        // Loading may already be over when this point is reached, so the picture is taken only if
        // it still shows.
        if (search->list()->isLoading())
            snapshot(search, "entry-search-loading");
        QVERIFY(QTest::qWaitFor(
            [&] { return !search->list()->isLoading(); }, ProductsListView::loadingMs + 1000));
        QCOMPARE(search->list()->lines().size(), 2);
        snapshot(search, "entry-search");

        // Back at "sh", which is too short to send. Unlike the first time there are results to
        // keep, so the two lines stay and no request is added.
        QTest::keyClick(search->searchField(), Qt::Key_Backspace);
        settle();
        QCOMPARE(search->searchField()->text(), QStringLiteral("sh"));
        QCOMPARE(requestsTo(kItemsPath, true).size(), 1);
        QCOMPARE(search->list()->lines().size(), 2);
    }

    void zeroStockLineCannotBeAdded()
    {
        searchAnswer = jsonText(
            "{'content': [{'id': 4, 'name': 'Tinta', 'price': '15.00', 'available': 0, 'type': 'Product'}]}");
        ModalProducts *search = searchFor(QStringLiteral("tin"), 1);
        QVERIFY(search);
        QWidget *line = search->list()->lines().first();
        auto *add = line->findChild<QPushButton *>(QStringLiteral("add"));
        auto *quantity = line->findChild<QLabel *>(QStringLiteral("quantity"));
        // With nothing in stock the quantity starts at 0.0 and not at one. "+" cannot raise it
        // past the stock, so the add button stays disabled.
        QCOMPARE(quantity->text(), QStringLiteral("0.0"));
        QVERIFY(!add->isEnabled());
        QTest::mouseClick(line->findChild<QPushButton *>(QStringLiteral("plus")), Qt::LeftButton);
        QCOMPARE(quantity->text(), QStringLiteral("0.0"));
        QVERIFY(!add->isEnabled());
        // The point near the corner of the line is meant to hit the line itself and not one of its
        // buttons.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5)); // a tap on the line adds nothing either
        QVERIFY(cart()->isEmpty());
        QCOMPARE(top<ModalProducts>(), search);
    }

    void addingFromTheSearch()
    {
        searchAnswer = jsonText(
            "{'content': [{'id': 6, 'name': 'Kit Escova', 'price': '80.00', 'available': 5, 'type': 'Combo',"
            " 'items': [{'qty': 1, 'subtotal': '40.00', 'item': {'id': 1, 'name': 'Escova'}}]},"
            "{'id': 7, 'name': 'Argila', 'price': '30.00', 'available': 2, 'type': 'Product',"
            " 'capture_weight_on_scale': true}]}");
        // The answer does not depend on the text, so "kit" brings both items, the combo first and
        // the weighed one second.
        auto openWithResults = [&] { return searchFor(QStringLiteral("kit"), 2); };
        // "+" then "Adicionar" on a combo: two units carrying the combo's components, submitted
        // with the combo; the search closes.
        ModalProducts *search = openWithResults();
        QVERIFY(search);
        snapshot(search, "entry-search-combo");
        QWidget *combo = search->list()->lines().at(0);
        // One click on "+" raises the quantity from 1 to 2 before the combo is added.
        QTest::mouseClick(combo->findChild<QPushButton *>(QStringLiteral("plus")), Qt::LeftButton);
        QTest::mouseClick(combo->findChild<QPushButton *>(QStringLiteral("add")), Qt::LeftButton);
        QCOMPARE(cart()->count(), 1);
        QCOMPARE(cart()->row(0).quantity.toDouble(), 2.0);
        QCOMPARE(cart()->row(0).itemType, QStringLiteral("Combo"));
        const QJsonObject element = cart()->saleItemElements().first().toJsonValue().toObject();
        const QJsonArray children = element.value(QStringLiteral("children_attributes")).toArray();
        QCOMPARE(children.size(), 1);
        QCOMPARE(children.first()[QStringLiteral("item_id")].toInteger(), 1);
        QCOMPARE(children.first()[QStringLiteral("parent_id")].toInteger(), 6);
        // The component's quantity is multiplied by the number of combos: 1 in each combo times 2
        // combos gives 2. parent_id is the combo's own id, 6.
        QCOMPARE(children.first()[QStringLiteral("qty")].toDouble(), 2.0);
        QVERIFY(QTest::qWaitFor([&] { return context->navigator->depth() == 1; }));

        // A weighed item: its weight dialog starts at the chosen quantity; closing it closes
        // the search too and adds nothing.
        search = openWithResults();
        QVERIFY(search);
        QWidget *weighed = search->list()->lines().at(1);
        // A weighed line has no "+", as its quantity is to come from the weight.
        QVERIFY(!weighed->findChild<QPushButton *>(QStringLiteral("plus")));
        QTest::mouseClick(weighed->findChild<QPushButton *>(QStringLiteral("add")), Qt::LeftButton);
        KgModal *kg = top<KgModal>();
        QVERIFY(kg);
        QCOMPARE(kg->field()->text(), QStringLiteral("1,0"));
        QTest::mouseClick(kg->closeButton(), Qt::LeftButton);
        // Depth 1 means that both the weight dialog and the search beneath it are gone. The count
        // stays at 1, the combo from before.
        QVERIFY(QTest::qWaitFor([&] { return context->navigator->depth() == 1; }));
        QCOMPARE(cart()->count(), 1);

        // A tap on the weighed line adds it at once with the chosen quantity.
        search = openWithResults();
        QVERIFY(search);
        // Unlike the add button, a tap opens no weight dialog. The item goes in with 1.0 and is
        // still marked as weighed.
        QTest::mouseClick(search->list()->lines().at(1), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(cart()->count(), 2);
        QCOMPARE(cart()->row(1).quantity.toDouble(), 1.0);
        QVERIFY(cart()->row(1).weightScale);
        QVERIFY(QTest::qWaitFor([&] { return context->navigator->depth() == 1; }));
    }

    void unreadablePriceInTheSearchIsRefused_data()
    {
        QTest::addColumn<bool>("weighed");
        QTest::addColumn<bool>("tap"); // a tap on the line instead of "Adicionar"
        QTest::newRow("Adicionar") << false << false;
        QTest::newRow("tap on the line") << false << true;
        QTest::newRow("Adicionar on a weighed item, before weighing") << true << false;
    }
    void unreadablePriceInTheSearchIsRefused()
    {
        QFETCH(bool, weighed);
        QFETCH(bool, tap);
        // The price is words instead of a number, while the stock is sufficient, so only the price
        // can be the cause of the refusal. %1 makes the item a weighed one or not.
        searchAnswer = jsonText(
            QStringLiteral("{'content': [{'id': 4, 'name': 'Tinta', 'price': 'sob consulta', 'available': 3,"
                           " 'type': 'Product', 'capture_weight_on_scale': %1}]}")
                .arg(weighed ? QStringLiteral("true") : QStringLiteral("false"))
                .toUtf8()
                .constData());
        ModalProducts *search = searchFor(QStringLiteral("tin"), 1);
        QVERIFY(search);
        QWidget *line = search->list()->lines().first();
        if (tap)
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(line->findChild<QPushButton *>(QStringLiteral("add")), Qt::LeftButton);
        // Checked at once, with no wait. For the weighed row it also shows that the warning
        // appears in place of the weight dialog.
        QVERIFY(top<WarningDialog>());
        QCOMPARE(top<WarningDialog>()->text(),
            QStringLiteral("Preço do item inválido: não foi possível adicioná-lo à venda."));
        // The three routes are the home screens, the search and the warning.
        QCOMPARE(context->navigator->depth(), 3); // over the search, which stays open
        QVERIFY(cart()->isEmpty());
    }

    void onlyTheLatestSearchIsShown()
    {
        // The answer to "sha" comes after the answer to "sham": it is dropped.
        ScriptedAnswer late = ScriptedAnswer::json(200,
            jsonText("{'content': [{'id': 1, 'name': 'Shampoo Velho', 'price': '5.00', 'available': 1, "
                     "'type': 'Product'}]}"));
        // The older answer is held back 500 ms, so it arrives after the newer one. Because "sham"
        // has no entry of its own, it gets the common answer immediately.
        late.delayMs = 500;
        searchAnswers[QStringLiteral("sha")] = late;
        searchAnswer = jsonText(
            "{'content': [{'id': 2, 'name': 'Shampoo Novo', 'price': '6.00', 'available': 1, 'type': "
            "'Product'},"
            "{'id': 3, 'name': 'Shampoo Seco', 'price': '7.00', 'available': 1, 'type': 'Product'}]}");
        ModalProducts *search = ModalProducts::open(*context);
        typeKeys(search->searchField(), QStringLiteral("sham"), 5);
        // The two answers differ in size, one product against two, so the count tells which of
        // them is in use.
        QVERIFY(QTest::qWaitFor([&] { return search->filteredProducts().size() == 2; }));
        // Both searches were really sent: typing "sham" passes three letters at "sha" and four at
        // the end. Without the first request, the check below would prove nothing.
        QCOMPARE(requestsTo(kItemsPath, true).size(), 2);
        // Waits 800 ms, past the arrival of the late answer, and only then looks again.
        QTest::qWait(late.delayMs + 300);
        QCOMPARE(search->filteredProducts().size(), 2);
        QCOMPARE(
            search->filteredProducts().first().name, std::optional<QString>(QStringLiteral("Shampoo Novo")));
        QVERIFY(QTest::qWaitFor(
            [&] { return !search->list()->isLoading(); }, ProductsListView::loadingMs + 1000));
        QCOMPARE(search->list()->lines().size(), 2);
    }

    void sameIdOfAnotherTypeIsAnotherLine()
    {
        // Both items have the id 9 and the same name. The type is what keeps their lines apart.
        searchAnswer = jsonText(
            "{'content': [{'id': 9, 'name': 'Hidratação', 'price': '20.00', 'available': 5, 'type': "
            "'Product'},"
            "{'id': 9, 'name': 'Hidratação', 'price': '60.00', 'available': 5, 'type': 'Service'}]}");
        ModalProducts *search = searchFor(QStringLiteral("hid"), 2);
        QVERIFY(search);
        QWidget *product = search->list()->lines().at(0);
        QTest::mouseClick(product->findChild<QPushButton *>(QStringLiteral("plus")), Qt::LeftButton);
        QCOMPARE(product->findChild<QLabel *>(QStringLiteral("quantity"))->text(), QStringLiteral("2.0"));
        // Redrawn by a further search: the service's line keeps its own quantity.
        search->searchField()->setText(QStringLiteral("hidr"));
        // The second request only shows that the search was sent. The next wait is for the lines
        // to be rebuilt; their number is 2 before and after, so the first line must also be a
        // different widget. The old pointer is only compared, not used.
        QVERIFY(QTest::qWaitFor([&] { return requestsTo(kItemsPath, true).size() == 2; }));
        QVERIFY(QTest::qWaitFor(
            [&] { return search->list()->lines().size() == 2 && search->list()->lines().at(0) != product; }));
        QWidget *service = search->list()->lines().at(1);
        // The product's line was raised to 2.0 before the redraw. If quantities were kept by id
        // alone, the service would now show 2.0 as well.
        QCOMPARE(service->findChild<QLabel *>(QStringLiteral("quantity"))->text(), QStringLiteral("1.0"));
        QTest::mouseClick(service->findChild<QPushButton *>(QStringLiteral("add")), Qt::LeftButton);
        QCOMPARE(cart()->count(), 1);
        // The row added is the service with its single unit, so the type follows the item from the
        // line into the cart.
        QCOMPARE(cart()->row(0).itemType, QStringLiteral("Service"));
        QCOMPARE(cart()->row(0).quantity, Quantity::units(1));
    }
};

QTEST_MAIN(ItemEntryTest)
#include "test_item_entry.moc"
