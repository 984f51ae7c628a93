/*
 * Drives the form widgets with simulated keys and clicks, then compares what they show and report.
 * Before each test init() builds a new window and Navigator with an empty page at the bottom, and
 * cleanup() drops the window afterwards. A picker is reached as nav->top(), where picker(),
 * choose() and cancel() work on it, so a field whose picker is opened is parented to the current
 * page. Chosen values come back through lambdas that write to locals of the test.
 */
#include "routes/navigator.h"
#include "shell/theme.h"
#include "widgets/filter_date_page.h"
#include "widgets/image_view.h"
#include "widgets/number_formatter.h"
#include "widgets/paged_table.h"
#include "widgets/raw_images.h"
#include "widgets/verdanta_submit_button.h"
#include "widgets/verdanta_text_form_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace brisqa;
using Variant = CustomNumberTextInputFormatter::Variant;

// Test data columns are stored by meta type, so addColumn() and QFETCH need the enum known to
// QMetaType.
Q_DECLARE_METATYPE(CustomNumberTextInputFormatter::Variant)

class InputsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Replaced by init() before each test, so neither it nor a page taken from it may be kept from
    // one test to the next.
    Navigator *nav = nullptr;

    // Null whenever the top page is something else, which lets a test wait for a picker to appear
    // with QTRY_VERIFY(picker()).
    DatePickerDialog *picker() { return qobject_cast<DatePickerDialog *>(nav->top()); }
    // Sets the date directly rather than through the calendar, then confirms with a real click. A
    // failing QVERIFY in here leaves only the helper; the calling test carries on.
    void choose(QDate d)
    {
        DatePickerDialog *p = picker();
        QVERIFY(p);
        p->setDate(d);
        QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        // The old pointer is only compared, never followed, so the dialog may already be deleted.
        // What is on top now may be the page below or a following picker.
        QTRY_VERIFY(nav->top() != p);
    }
    void cancel()
    {
        DatePickerDialog *p = picker();
        QVERIFY(p);
        QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        QTRY_VERIFY(nav->top() != p);
    }

private slots:
    // Runs before each data row too, not just once per test function. The wait for exposure
    // matters to the tests that depend on keyboard focus, since a window not yet on screen cannot
    // hold it.
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        nav = new Navigator(window.get());
        auto *page = new QWidget;
        // Leaves a single page, the depth of 1 that salePeriod() expects once its pickers have
        // closed.
        nav->replaceAll(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // Each step is the whole text after an edit; the expected column is what is shown.
    void formatter_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("shown");
        // Each edit is the text shown before plus one key: "1,23" and a 4 give "1,234", whose
        // digits 1234 are shown as "12,34". The comma stands before the last two digits and
        // appears from the second digit on, hence ",12".
        QTest::newRow("money typing") << Variant::Money << QStringList{"1", "12", ",123", "1,234", "12,345"}
                                      << QStringList{"1", ",12", "1,23", "12,34", "123,45"};
        // Starts from a shown "1,23": deleting the 3 leaves "1,2", regrouped as ",12". Deleting
        // again leaves ",1", and a single digit loses its comma.
        QTest::newRow("money deleting") << Variant::Money << QStringList{"1,2", ",1", ""} << QStringList{",12", "1", ""};
        QTest::newRow("money leading zeros") << Variant::Money << QStringList{"0012"} << QStringList{"00,12"};
        // Only the digits 123456 survive a paste. The comma is then placed anew, and no thousands
        // separator comes back.
        QTest::newRow("money paste") << Variant::Money << QStringList{"R$ 1.234,56"} << QStringList{"1234,56"};
        QTest::newRow("money letters only") << Variant::Money << QStringList{"abc"} << QStringList{""};
        // Weights keep three digits after the comma, so it first appears at the third digit.
        QTest::newRow("weight typing") << Variant::Weight << QStringList{"1", "12", "123", ",1234"}
                                       << QStringList{"1", "12", ",123", "1,234"};
        // The first three characters are Arabic-Indic digits, which QChar::isDigit() accepts; only
        // 0 to 9 may count here.
        QTest::newRow("non-ascii digits dropped") << Variant::Weight << QStringList{"١٢٣4"} << QStringList{"4"};
    }
    void formatter()
    {
        QFETCH(Variant, variant);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, shown);
        const CustomNumberTextInputFormatter f(variant);
        for (int i = 0; i < edits.size(); ++i) {
            // The old value is empty and the cursor is 0 for each edit, so the result must follow
            // from the new text alone, and the cursor must still land at the end.
            const auto v = f.formatEditUpdate({}, {edits[i], 0});
            QCOMPARE(v.text, shown[i]);
            QCOMPARE(v.cursor, int(shown[i].size()));
        }
    }

    void formatterOnALineEdit()
    {
        QLineEdit edit;
        CustomNumberTextInputFormatter::attach(&edit, Variant::Money);
        QTest::keyClicks(&edit, "12345");
        QCOMPARE(edit.text(), QStringLiteral("123,45"));
        // Removes the 5 and leaves "123,4", which is regrouped to "12,34"; its five characters put
        // the cursor at 5.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12,34"));
        QCOMPARE(edit.cursorPosition(), 5);
        edit.selectAll();
        edit.insert(QStringLiteral("R$ 9.876,54")); // a paste replaces the selection
        QCOMPARE(edit.text(), QStringLiteral("9876,54"));
    }

    // The user field has no eye button and shows its text; the password field starts masked, and
    // each click on the eye switches between the two modes.
    void passwordFieldEye()
    {
        VerdantaTextFormField user(QStringLiteral("Usuário"), Qt::blue, Qt::black, Qt::white);
        QVERIFY(!user.toggle());
        QCOMPARE(user.lineEdit()->echoMode(), QLineEdit::Normal);

        QString entered;
        auto *senha = new VerdantaTextFormField(QStringLiteral("Senha"), Qt::blue, Qt::black, Qt::white,
                                                [&](const QString &t) { entered = t; }, nav->top());
        senha->show();
        QCOMPARE(senha->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(senha->toggle(), Qt::LeftButton);
        QCOMPARE(senha->lineEdit()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(senha->toggle(), Qt::LeftButton);
        QCOMPARE(senha->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(senha->lineEdit(), "s3 cr");
        QTest::keyClick(senha->lineEdit(), Qt::Key_Return);
        // The callback must get the typed text with its space, not the mask characters, although
        // the field is masked when Return is pressed.
        QCOMPARE(entered, QStringLiteral("s3 cr"));
    }

    void labelFloatsWithTextOrFocus()
    {
        auto *page = nav->top();
        auto *first = new VerdantaTextFormField(QStringLiteral("Usuário"), Qt::blue, Qt::black, Qt::white, {}, page);
        auto *second = new VerdantaTextFormField(QStringLiteral("Senha"), Qt::blue, Qt::black, Qt::white, {}, page);
        second->move(0, 60);
        first->show();
        second->show();
        // No test code sets this focus; the first field has to get it by itself. It has no text,
        // so its floating label below is due to focus alone.
        QTRY_VERIFY(first->lineEdit()->hasFocus());
        QVERIFY(first->isLabelFloating());
        QVERIFY(!second->isLabelFloating());
        // Taken while the second field has neither text nor focus, as the picture to return to
        // once the text is cleared.
        const QImage resting = second->grab().toImage();

        second->setText(QStringLiteral("x"));
        QVERIFY(second->isLabelFloating());
        QVERIFY(second->grab().toImage() != resting); // the label moved
        second->setText(QString());
        QVERIFY(!second->isLabelFloating());
        // No events run between setText() and grab(), so the label must be back in its place at
        // once; an animated return would differ here.
        QCOMPARE(second->grab().toImage(), resting);
        second->lineEdit()->setFocus();
        QTRY_VERIFY(second->isLabelFloating());
        QTRY_VERIFY(!first->isLabelFloating());
    }

    // The logo drawn at start-up is made from its PNG at build time: the same pixels.
    void rawLogoIsItsAsset()
    {
        // Must come before the PNG is opened, as its ":/" path is found only among registered
        // resources.
        initResources();
        const QImage png(QStringLiteral(":/assets/images/logo_blue.png"));
        QVERIFY(!png.isNull());
        const QImage raw = raw_images::image(raw_images::logoBlue);
        QCOMPARE(raw.size(), QSize(png.width(), 165));
        // QImage equality compares the format as well as the pixels, so the PNG is first converted
        // to the format of the raw image.
        QCOMPARE(raw, png.convertToFormat(QImage::Format_ARGB32_Premultiplied));

        ImageView view(raw);
        view.resize(700, 165);
        const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Centred at its own size.
        const int left = (700 - raw.width()) / 2;
        // Samples one pixel, in the middle column of row 80. For a picture 500 wide, left would be
        // 100 and the pixel read would be at x = 350 of the view.
        QCOMPARE(drawn.copy(left, 0, raw.width(), raw.height()).pixel(raw.width() / 2, 80), raw.pixel(raw.width() / 2, 80));
    }

    // Both fields are built before their page enters the navigator, so the focus must go to the
    // first field, not to the one built last.
    void firstFieldKeepsTheFocus()
    {
        auto *page = new QWidget;
        auto *first = new VerdantaTextFormField(QStringLiteral("Usuário"), Qt::blue, Qt::black, Qt::white, {}, page);
        auto *second = new VerdantaTextFormField(QStringLiteral("Senha"), Qt::blue, Qt::black, Qt::white, {}, page);
        second->move(0, 60);
        nav->replaceAll(page);
        QTRY_VERIFY(first->lineEdit()->hasFocus());
    }

    void submitButton()
    {
        int presses = 0;
        // An empty callback is what disables the button; the click below then has nothing to run.
        VerdantaSubmitButton none({}, QStringLiteral("Entrar"), QColor(0xFF435F7A), QColor(0xFF999999));
        none.show();
        QVERIFY(!none.isEnabled());
        QTest::mouseClick(&none, Qt::LeftButton);
        VerdantaSubmitButton some([&] { ++presses; }, QStringLiteral("Entrar"), QColor(0xFF435F7A), QColor(0xFF999999));
        some.show();
        QTest::mouseClick(&some, Qt::LeftButton);
        QCOMPARE(presses, 1);
        // While busy the button shows no text, so it has to remember its label to put it back
        // afterwards.
        some.setBusy(true);
        QVERIFY(some.text().isEmpty());
        some.setBusy(false);
        QCOMPARE(some.text(), QStringLiteral("Entrar"));
    }

    void dateRanges()
    {
        const QDate d(2024, 5, 10);
        // With an empty label the variant supplies the text, and it also sets the last date: today
        // for a sale, 1 January 2100 for an appointment.
        FilterDate sale(FilterDate::Variant::Sale, QString(), d, {});
        FilterDate appointment(FilterDate::Variant::Appointment, QString(), d, {});
        QCOMPARE(sale.lastDate(), QDate::currentDate());
        QCOMPARE(appointment.lastDate(), QDate(2100, 1, 1));
        QCOMPARE(sale.shownLabel(), QStringLiteral("Data de Venda"));
        QCOMPARE(appointment.shownLabel(), QStringLiteral("Data de Agendamento"));

        auto *onPage = new FilterDate(FilterDate::Variant::Sale, QString(), d, {}, nav->top());
        // Checks that the limits reach the calendar itself, not only the accessor of the field.
        onPage->openPicker();
        QCOMPARE(picker()->calendar()->maximumDate(), QDate::currentDate());
        QCOMPARE(picker()->calendar()->minimumDate(), QDate(2000, 1, 1));
        cancel();
    }

    void singleDateChoiceAndCancel()
    {
        QList<std::pair<QDate, QDate>> calls;
        // The constructor with one date still reports through a callback of two, so a single
        // choice arrives as an equal pair.
        auto *entry = new FilterDate(QString(), QDate(2024, 1, 1), [&](QDate a, QDate b) { calls.append({a, b}); }, nav->top());
        entry->openPicker();
        cancel();
        QVERIFY(calls.isEmpty());
        QCOMPARE(entry->selectedDate(), QDate(2024, 1, 1));
        entry->openPicker();
        choose(QDate(2024, 2, 3));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, QDate(2024, 2, 3)); // the same date twice
        QCOMPARE(calls.first().second, QDate(2024, 2, 3));
        QCOMPARE(entry->findChild<QPushButton *>(QStringLiteral("start"))->text(), QStringLiteral("03/02/2024"));
    }

    // Choosing a start leads straight on to the end picker, and the callback waits until an end is
    // chosen. The steps build on each other: each one begins with the dates the one before has
    // left.
    void salePeriod()
    {
        const QDate start(2024, 1, 1), end(2024, 1, 31);
        QList<std::pair<QDate, QDate>> calls;
        auto *period = new FilterDate(QString(), start, end, [&](QDate a, QDate b) { calls.append({a, b}); }, nav->top());
        auto *startButton = period->findChild<QPushButton *>(QStringLiteral("start"));

        // Start picker cancelled: nothing changes, no callback.
        QTest::mouseClick(startButton, Qt::LeftButton);
        QCOMPARE(picker()->date(), start);
        cancel();
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(period->selectedStartDate(), start);
        QVERIFY(calls.isEmpty());

        // Start chosen, end cancelled: the new start shows, no callback.
        QTest::mouseClick(startButton, Qt::LeftButton);
        choose(QDate(2024, 1, 5));
        QCOMPARE(startButton->text(), QStringLiteral("05/01/2024"));
        // choose() returns as soon as the start picker is off the top, which may be before the end
        // picker is there, so its arrival is awaited.
        QTRY_VERIFY(picker());
        QCOMPARE(picker()->date(), end); // the end picker opens at the end date
        cancel();
        QVERIFY(calls.isEmpty());
        // Cancelling the end does not take back the new start, although the callback has not heard
        // of it.
        QCOMPARE(period->selectedStartDate(), QDate(2024, 1, 5));

        // Start then end: one callback with both.
        QTest::mouseClick(startButton, Qt::LeftButton);
        choose(QDate(2024, 1, 7));
        QTRY_VERIFY(picker());
        choose(QDate(2024, 2, 9));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().first, QDate(2024, 1, 7));
        QCOMPARE(calls.first().second, QDate(2024, 2, 9));
        QCOMPARE(nav->depth(), 1);

        // The end alone.
        QTest::mouseClick(period->findChild<QPushButton *>(QStringLiteral("end")), Qt::LeftButton);
        // No start picker comes first here; the callback gets the start kept from the last step, 7
        // January, with the new end.
        choose(QDate(2024, 3, 1));
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last().first, QDate(2024, 1, 7));
    }

    void durations()
    {
        const QList<int> &list = FilterDuration::offeredDurations();
        // Every quarter hour from 00:15 to 12:00 would make 12 * 4 = 48 entries; the list has
        // fewer, and three of the gaps are checked below.
        QCOMPARE(list.size(), 43);
        QCOMPARE(FilterDuration::display(list.first()), QStringLiteral("00:15"));
        QCOMPARE(FilterDuration::display(list.last()), QStringLiteral("12:00"));
        for (int missing : {7 * 60 + 45, 8 * 60 + 45, 11 * 60 + 45})
            QVERIFY(!list.contains(missing));
        QVERIFY(list.contains(6 * 60 + 45));

        int chosen = -1;
        // 525 minutes is not offered, so this box gets one entry more, 43 + 1 = 44, right after
        // 08:30. The usual 60 below is already in the list and adds none.
        FilterDuration odd(QString(), 8 * 60 + 45, [&](int m) { chosen = m; });
        QCOMPARE(odd.comboBox()->currentText(), QStringLiteral("08:45")); // kept, in its sorted place
        QCOMPARE(odd.comboBox()->itemText(odd.comboBox()->currentIndex() - 1), QStringLiteral("08:30"));
        QCOMPARE(odd.comboBox()->count(), 44);
        FilterDuration usual(QString(), 60, [&](int m) { chosen = m; });
        QCOMPARE(usual.comboBox()->count(), 43);
        usual.comboBox()->setCurrentIndex(5);
        // QComboBox sends activated() only for a choice by the user, not for setCurrentIndex(), so
        // it is emitted by hand. Index 5 is the sixth entry: 15, 30, 45, 60, 75, 90.
        emit usual.comboBox()->activated(5);
        QCOMPARE(chosen, 90);
    }

    void timeField()
    {
        QTime chosen;
        auto *field = new FilterTime(QString(), QTime(9, 30), [&](QTime t) { chosen = t; }, nav->top());
        field->openPicker();
        auto *p = qobject_cast<TimePickerDialog *>(nav->top());
        QVERIFY(p);
        QCOMPARE(p->time(), QTime(9, 30));
        p->editor()->setTime(QTime(14, 5));
        QTest::mouseClick(p->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        // Compared without waiting, so the callback must have run by the time the click returns.
        QCOMPARE(chosen, QTime(14, 5));
        QCOMPARE(field->findChild<PickerField *>()->value(), QStringLiteral("14:05"));
    }

    void pagedTable()
    {
        // Declared before the table, so it is destroyed after the table that reads from it.
        QStandardItemModel model(23, 1);
        for (int r = 0; r < 23; ++r)
            model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        PagedTable table;
        table.setModel(&model);
        QCOMPARE(table.view()->model()->rowCount(), 10);
        QCOMPARE(table.rangeText(), QStringLiteral("1–10 de 23"));
        auto *next = table.findChild<QToolButton *>(QStringLiteral("next"));
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        // Pages count from 0: 23 rows at 10 a page give pages 0 to 2, and the last holds 3 rows.
        QCOMPARE(table.page(), 2);
        QCOMPARE(table.view()->model()->rowCount(), 3);
        QCOMPARE(table.view()->model()->index(0, 0).data().toString(), QStringLiteral("21"));
        QVERIFY(!next->isEnabled());
        // Page 2 starts at source row 2 * 10 = 20, so its row 1 is source row 21, the item
        // numbered 22.
        QCOMPARE(table.sourceRow(1), 21);
        // A value changed on the page is redrawn in its row; one off the page changes nothing shown.
        QSignalSpy changed(table.view()->model(), &QAbstractItemModel::dataChanged);
        model.item(21, 0)->setText(QStringLiteral("vinte e dois"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(table.view()->model()->index(1, 0).data().toString(), QStringLiteral("vinte e dois"));
        // Source row 5 belongs to page 0 while page 2 is shown, so no second signal may come.
        model.item(5, 0)->setText(QStringLiteral("seis"));
        QCOMPARE(changed.size(), 1);
        // Three rows are left and page 2 no longer exists, so the table must move to page 0 by
        // itself.
        model.removeRows(0, 20); // the page shrinks back to the last one there is
        QCOMPARE(table.page(), 0);
        QCOMPARE(table.rangeText(), QStringLiteral("1–3 de 3"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(InputsTest)
#include "test_inputs.moc"
