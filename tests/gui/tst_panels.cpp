// The window's panels and progress box as widgets of their own: what they
// show, what they give back, their buttons, and dragging a panel.
#include "gui/DetailPanel.h"
#include "gui/ProgressBox.h"
#include "gui/SettingsPanel.h"
#include "support/FrontDoor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(FaultEntry)

namespace {

// A fault entry with every field different, a memo of two lines and a
// no-break space.
FaultEntry fullEntry()
{
    // The values follow the order of the fields: date, time and text of the report, the same three
    // for the repair, then atc and note. The line break and the tab are there to see what an entry
    // and a memo do with them.
    return {QStringLiteral("05.03.2024"),
            QStringLiteral("09:30"),
            QStringLiteral("Няма сигнал\nвтори ред"),
            QStringLiteral("06.03.2024"),
            QStringLiteral("10:00"),
            QStringLiteral("Кабел"),
            QStringLiteral("Иван\t0888"),
            QStringLiteral("бележка\u00a0№1")};
}

// The result is null when no child has both this name and this type; the tests use it without a
// check, so a renamed widget ends the run.
template <typename T> T* child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class tst_Panels final : public QObject {
    Q_OBJECT
private slots:
    void placing_data();
    void placing();
    void detailEntryRoundTrip();
    void detailTypedEntry();
    void detailOpens_data();
    void detailOpens();
    void buttonsSignal_data();
    void buttonsSignal();
    void tabStaysInPanel_data();
    void tabStaysInPanel();
    void settingsValues();
    void settingsKeepCaret();
    void progressBox();
    void dragging_data();
    void dragging();
};

void tst_Panels::placing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("panel_Detaili") << "panel_Detaili" << QRect(320, 288, 489, 377);
    QTest::newRow("gb_in") << "gb_in" << QRect(16, 10, 217, 167);
    QTest::newRow("gb_out") << "gb_out" << QRect(253, 10, 217, 167);
    QTest::newRow("ed_inDate") << "ed_inDate" << QRect(10, 18, 79, 21);
    QTest::newRow("memo_out") << "memo_out" << QRect(8, 90, 202, 70);
    QTest::newRow("ed_atc") << "ed_atc" << QRect(16, 192, 343, 21);
    QTest::newRow("btn_close") << "btn_close" << QRect(261, 343, 60, 20);
    QTest::newRow("PanelSetings") << "PanelSetings" << QRect(120, 232, 449, 242);
    QTest::newRow("GBftp") << "GBftp" << QRect(16, 6, 217, 144);
    QTest::newRow("EftpPass") << "EftpPass" << QRect(10, 65, 121, 21);
    QTest::newRow("ChBftpPassMode") << "ChBftpPassMode" << QRect(10, 120, 97, 17);
    QTest::newRow("BsetCancel") << "BsetCancel" << QRect(359, 124, 60, 20);
    QTest::newRow("GBsave") << "GBsave" << QRect(210, 72, 542, 44);
    QTest::newRow("Gauge1") << "Gauge1" << QRect(15, 18, 100, 15);
    QTest::newRow("Label1") << "Label1" << QRect(144, 16, 390, 18);
}

// All three are put on one parent, which owns and deletes them. The search by name runs over all
// of them, so a name used in two panels could find the wrong widget.
void tst_Panels::placing()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QWidget window;
    new DetailPanel(&window);
    new SettingsPanel(&window);
    new ProgressBox(&window);
    auto* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void tst_Panels::detailEntryRoundTrip()
{
    QWidget window;
    // Declared after its parent, so it is destroyed first and the parent does not try to delete an
    // object on the stack.
    DetailPanel panel(&window);
    const FaultEntry shown = fullEntry();
    panel.setEntry(shown);
    const FaultEntry back = panel.entry();
    QCOMPARE(back.inDate, shown.inDate);
    QCOMPARE(back.inHM, shown.inHM);
    // A memo gives its paragraph break as U+2029, which the record turns into CR LF.
    QCOMPARE(back.in, QStringLiteral("Няма сигнал\u2029втори ред"));
    QCOMPARE(back.outDate, shown.outDate);
    QCOMPARE(back.outHM, shown.outHM);
    QCOMPARE(back.out, shown.out);
    QCOMPARE(back.atc, shown.atc);
    QCOMPARE(back.note, shown.note); // the no-break space kept
    QCOMPARE(child<QPlainTextEdit>(panel, "memo_in")->document()->lineCount(), 2);

    // An entry of empty fields must clear all eight widgets, or a new fault would start with text
    // from the one shown before.
    panel.setEntry({});
    const FaultEntry empty = panel.entry();
    for (const QString& text : {empty.inDate, empty.inHM, empty.in, empty.outDate, empty.outHM,
                                empty.out, empty.atc, empty.note})
        QVERIFY(text.isEmpty());
}

void tst_Panels::detailTypedEntry()
{
    QWidget window;
    DetailPanel panel(&window);
    // No length limit on the one-line entries.
    const QString longText(40000, QLatin1Char('x'));
    // A QLineEdit cuts its text at 32767 characters unless told otherwise. 40000 is above that, so
    // the text comes back whole only if the panel has raised the limit.
    child<QLineEdit>(panel, "ed_atc")->setText(longText);
    QCOMPARE(panel.entry().atc, longText);
    auto* note = child<QPlainTextEdit>(panel, "memo_note");
    QTest::keyClicks(note, QStringLiteral("ab"));
    // Return typed in a memo gives the same U+2029 as a line break set by the program, so both
    // kinds of text reach the record in one form.
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, QStringLiteral("cd"));
    QCOMPARE(panel.entry().note, QStringLiteral("ab\u2029cd"));
}

void tst_Panels::detailOpens_data()
{
    QTest::addColumn<DetailPanel::Caret>("caret");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("cursor");
    QTest::newRow("new fault") << DetailPanel::Caret::AtStart << QString() << 0;
    // The date has 10 characters, so with all of it selected the cursor stands at 10, behind the
    // last one. For a new fault nothing is selected and the cursor is at 0.
    QTest::newRow("existing fault") << DetailPanel::Caret::AllSelected << "12.03.2024" << 10;
}

void tst_Panels::detailOpens()
{
    QFETCH(DetailPanel::Caret, caret);
    QFETCH(QString, selected);
    QFETCH(int, cursor);
    QWidget window;
    window.resize(800, 700);
    auto* panel = new DetailPanel(&window);
    window.show();
    // Only a widget in an active window gets the keyboard focus, so the window must be active
    // before the panel is opened.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    FaultEntry entry;
    entry.inDate = QStringLiteral("12.03.2024");
    // The entry is filled before the panel opens, because open() selects the text that is there at
    // that moment.
    panel->setEntry(entry);
    panel->open(caret);
    QVERIFY(panel->isVisible());
    auto* date = child<QLineEdit>(*panel, "ed_inDate");
    QTRY_COMPARE(QApplication::focusWidget(), date);
    QCOMPARE(date->selectedText(), selected);
    QCOMPARE(date->cursorPosition(), cursor);
}

void tst_Panels::buttonsSignal_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("save"); // else close
    QTest::addColumn<int>("key");   // 0: a mouse click; else the key pressed on the focused button
    const std::pair<const char*, bool> buttons[] = {
        {"btn_save", true}, {"btn_close", false}, {"BsetSave", true}, {"BsetCancel", false}};
    const std::pair<const char*, int> presses[] = {{"click", 0},
                                                   {"Return", Qt::Key_Return},
                                                   {"Enter", Qt::Key_Enter},
                                                   {"Space", Qt::Key_Space}};
    for (const auto& [button, save] : buttons) {
        for (const auto& [press, key] : presses) {
            const QString name =
                QStringLiteral("%1 %2").arg(QLatin1String(button), QLatin1String(press));
            QTest::newRow(qPrintable(name)) << button << save << key;
        }
    }
}

void tst_Panels::buttonsSignal()
{
    QFETCH(QString, button);
    QFETCH(bool, save);
    QWidget window;
    auto* detail = new DetailPanel(&window);
    auto* settings = new SettingsPanel(&window);
    detail->show();
    settings->show();
    window.show();
    QSignalSpy detailSave(detail, &DetailPanel::saveClicked);
    QSignalSpy detailClose(detail, &DetailPanel::closeClicked);
    QSignalSpy settingsSave(settings, &SettingsPanel::saveClicked);
    QSignalSpy settingsClose(settings, &SettingsPanel::closeClicked);

    QFETCH(int, key);
    auto* pressed = window.findChild<QPushButton*>(button);
    if (key == 0) {
        QTest::mouseClick(pressed, Qt::LeftButton);
    } else {
        pressed->setFocus();
        QTest::keyClick(pressed, Qt::Key(key));
    }
    const bool onDetail = button.startsWith(QLatin1String("btn_"));
    QCOMPARE(detailSave.count(), onDetail && save ? 1 : 0);
    QCOMPARE(detailClose.count(), onDetail && !save ? 1 : 0);
    QCOMPARE(settingsSave.count(), !onDetail && save ? 1 : 0);
    QCOMPARE(settingsClose.count(), !onDetail && !save ? 1 : 0);
}

void tst_Panels::tabStaysInPanel_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("detail: Tab on Затвори") << "panel_Detaili" << true << "btn_close"
                                            << "ed_inDate";
    QTest::newRow("detail: Shift+Tab on the date") << "panel_Detaili" << false << "ed_inDate"
                                                   << "btn_close";
    QTest::newRow("detail: Tab in the description") << "panel_Detaili" << true << "memo_in"
                                                    << "ed_atc";
    QTest::newRow("settings: Tab round") << "PanelSetings" << true << "EftpPass" << QString();
    QTest::newRow("settings: Shift+Tab round")
        << "PanelSetings" << false << "EftpPass" << QString();
}

// The window's controls stand before and after the panel in the focus
// chain, as the main window's do; Tab never reaches them from the panel.
void tst_Panels::tabStaysInPanel()
{
    QFETCH(QString, panel);
    QFETCH(bool, forward);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QWidget window;
    window.resize(800, 700);
    auto* before = new QPushButton(QStringLiteral("Отвори"), &window);
    auto* detail = new DetailPanel(&window);
    auto* settings = new SettingsPanel(&window);
    auto* after = new QPushButton(QStringLiteral("Изтрий"), &window);
    after->move(0, 650);
    QWidget* shown = panel == detail->objectName() ? static_cast<QWidget*>(detail) : settings;
    shown->show();
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* start = window.findChild<QWidget*>(from);
    QVERIFY(start);
    start->setFocus();
    QTRY_VERIFY(start->hasFocus());
    const auto press = [forward] {
        QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
    };
    if (!to.isEmpty()) {
        press();
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
        return;
    }
    QSet<QWidget*> visited;
    for (int i = 0; i < 40; ++i) {
        press();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(focus != before && focus != after && shown->isAncestorOf(focus),
                 qPrintable(QStringLiteral("step %1 left the panel").arg(i + 1)));
        visited.insert(focus);
    }
    QVERIFY2(visited.size() > 5, "Tab did not go round the panel's fields");
}

void tst_Panels::settingsValues()
{
    QWidget window;
    SettingsPanel panel(&window);
    SettingsValues values;
    values.host = QStringLiteral("127.0.0.1");
    values.user = QStringLiteral("unit7");
    values.password = QStringLiteral("Ab1");
    values.directory = QStringLiteral("/upload");
    values.passive = true;
    values.suffix = QStringLiteral("abc");
    values.section = QStringLiteral("Отдел");
    values.tls = true;
    values.fingerprint = QString(64, QLatin1Char('A'));
    panel.setValues(values);
    QCOMPARE(panel.values(), values);
    QVERIFY(child<QCheckBox>(panel, "ChBftpPassMode")->isChecked());
    QVERIFY(child<QCheckBox>(panel, "ChBftpTls")->isChecked());
    auto* fingerprint = child<QLineEdit>(panel, "EftpFingerprint");
    QCOMPARE(fingerprint->text(), values.fingerprint);
    QCOMPARE(fingerprint->cursorPosition(), 0); // the start of a long pin shows
    auto* password = child<QLineEdit>(panel, "EftpPass");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // Ab1 has three characters, so three asterisks are shown, while values() still gives the
    // password itself.
    QCOMPARE(password->displayText(), QStringLiteral("***"));

    // What the user types is what the panel gives.
    QLineEdit* directory = child<QLineEdit>(panel, "EftpDir");
    // Emptied first, since the typed letters would otherwise be added to the text already there.
    directory->clear();
    QTest::keyClicks(directory, QStringLiteral("in"));
    values.directory = QStringLiteral("in");
    QCOMPARE(panel.values(), values);
    panel.setValues({});
    QCOMPARE(panel.values(), SettingsValues());
}

// Setting a QLineEdit's text moves its cursor to the end, even if the text is the same. The host
// entry is unchanged between the two calls, so its cursor must still be at 3, while the changed
// directory is taken over.
void tst_Panels::settingsKeepCaret()
{
    QWidget window;
    SettingsPanel panel(&window);
    SettingsValues values;
    values.host = QStringLiteral("ftp.example.net");
    values.directory = QStringLiteral("upload");
    panel.setValues(values);
    auto* host = child<QLineEdit>(panel, "EftpHost");
    host->setCursorPosition(3);
    values.directory = QStringLiteral("/upload");
    panel.setValues(values);
    QCOMPARE(host->cursorPosition(), 3);
    QCOMPARE(child<QLineEdit>(panel, "EftpDir")->text(), QStringLiteral("/upload"));
}

void tst_Panels::progressBox()
{
    QWidget window;
    auto* box = new ProgressBox(&window);
    window.show();
    // The box must hide itself when made; a plain child would have appeared together with the
    // window.
    QVERIFY(box->isHidden());
    auto* gauge = child<QProgressBar>(*box, "Gauge1");
    auto* text = child<QLabel>(*box, "Label1");

    box->begin(QStringLiteral("Моля почакайте."), 400);
    QVERIFY(box->isVisible());
    QCOMPARE(text->text(), QStringLiteral("Моля почакайте."));
    QCOMPARE(box->maximum(), 400);
    // The gauge shows a share of the maximum given to begin(): 100 of 400 is 25%.
    box->setValue(100);
    QCOMPARE(gauge->text(), QStringLiteral("25%"));
    box->setText(QStringLiteral("1 KB/s"));
    QCOMPARE(text->text(), QStringLiteral("1 KB/s"));

    // end() also clears the text and sets the gauge back to 0, so the next use does not start with
    // leftovers.
    box->end();
    QVERIFY(box->isHidden());
    QVERIFY(text->text().isEmpty());
    QCOMPARE(gauge->value(), 0);
}

void tst_Panels::dragging_data()
{
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<QPoint>("pressAt"); // in the panel
    QTest::addColumn<bool>("moves");
    // The group box at the upper left of the detail panel begins at 16, 10, so 5, 5 is free
    // surface. In the settings panel 20, 10 lies in GBftp, which begins at 16, 6, and must not
    // start a drag.
    QTest::newRow("detail panel by its surface") << "panel_Detaili" << QPoint(5, 5) << true;
    QTest::newRow("detail panel by a child") << "panel_Detaili" << QPoint(200, 350) << false;
    QTest::newRow("settings panel by its surface") << "PanelSetings" << QPoint(440, 150) << true;
    QTest::newRow("settings panel by a child") << "PanelSetings" << QPoint(20, 10) << false;
}

void tst_Panels::dragging()
{
    QFETCH(QString, panelName);
    QFETCH(QPoint, pressAt);
    QFETCH(bool, moves);
    QWidget window;
    window.resize(1000, 800);
    new DetailPanel(&window);
    new SettingsPanel(&window);
    auto* panel = window.findChild<FloatingPanel*>(panelName);
    // A round starting place, so the expected end can be read off: 100, 100 plus the way of 30, 20
    // gives 130, 120.
    panel->move(100, 100);
    // The panel must lie on top, since the events go to whatever widget is under the pointer and
    // the other panel has the same parent.
    panel->showInFront();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The mouse goes in through the window, as the window system hands it
    // over: each event lands on the widget under the pointer, or on the one
    // that grabbed it.
    const QPoint start = panel->mapTo(&window, pressAt);
    // The press point is given in the panel and turned into the window's coordinates first: 5, 5
    // in a panel at 100, 100 is 105, 105 in the window.
    frontdoor::press(&window, start);
    frontdoor::moveTo(&window, start + QPoint(30, 20));
    frontdoor::release(&window, start + QPoint(30, 20));
    QCOMPARE(panel->pos(), moves ? QPoint(130, 120) : QPoint(100, 100));
}

// Gives these tests a main() of their own, so they are built as a program apart from the main
// window's tests.
QTEST_MAIN(tst_Panels)
#include "tst_panels.moc"
