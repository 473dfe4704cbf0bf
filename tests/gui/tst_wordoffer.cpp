// The detail panel offers the earlier entries of the description, the cause
// and the opposite side as they are typed: the keys and the mouse take one,
// Escape closes the list and leaves the panel open; dates and times offer
// nothing.
#include "common/Cp1251.h"
#include "gui/CutTextTips.h"
#include "support/ShownWindow.h"

#include <QListWidget>
#include <QtTest>

namespace {

using namespace frontdoor;

const QDate Today(2024, 3, 15);

const QList<QByteArray> Faults = {
    faultLine({"02.03.2024", "08:00", "Шум по линия", "02.03.2024", "10:00", "Мокър кабел в шахта",
               "Петров, АТЦ Север"}),
    faultLine({"07.03.2024", "11:00", "Няма сигнал", "07.03.2024", "12:00", "МОКЪР КАБЕЛ В ШАХТА",
               "Петров, АТЦ Север"}),
    faultLine(
        {"09.03.2024", "12:00", "Шум\x0c\tв слушалката", "09.03.2024", "13:00", "Подменен кабел"}),
};

QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int r = 0; r < list->count(); ++r)
        texts << list->item(r)->text();
    return texts;
}

} // namespace

class tst_WordOffer final : public QObject {
    Q_OBJECT
private slots:
    void causeTakenByTheKeys()
    {
        ShownWindow window(Today, yearFileOf(Faults));
        click(window.child(QStringLiteral("Badd")));
        auto* cause = window.child<QPlainTextEdit>(QStringLiteral("memo_out"));
        auto* list = window.child<QListWidget>(QStringLiteral("memo_outWords"));
        cause->setFocus();
        type(cause, "каб");
        QTRY_VERIFY(list->isVisible()); // once the entries are gathered
        QCOMPARE(items(list), (QStringList{"Мокър кабел в шахта", "Подменен кабел"}));
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Return);
        QCOMPARE(cause->toPlainText(), QStringLiteral("Подменен кабел"));
        QVERIFY(!list->isVisible());
        QVERIFY(cause->hasFocus());
    }

    void escapeClosesTheListAlone()
    {
        ShownWindow window(Today, yearFileOf(Faults));
        click(window.child(QStringLiteral("Badd")));
        auto* side = window.child<QLineEdit>(QStringLiteral("ed_atc"));
        auto* list = window.child<QListWidget>(QStringLiteral("ed_atcWords"));
        side->setFocus();
        type(side, "а");
        QTRY_VERIFY(list->isVisible());
        pressKey(Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(window.child(QStringLiteral("panel_Detaili"))->isVisible());
        QCOMPARE(side->text(), QStringLiteral("а"));
    }

    void descriptionTakenByTheMouse()
    {
        ShownWindow window(Today, yearFileOf(Faults));
        click(window.child(QStringLiteral("Badd")));
        auto* description = window.child<QPlainTextEdit>(QStringLiteral("memo_in"));
        auto* list = window.child<QListWidget>(QStringLiteral("memo_inWords"));
        description->setFocus();
        type(description, "ШУМ");
        QTRY_VERIFY(list->isVisible());
        // The memo's line break shown as a space; the one used last first.
        QCOMPARE(items(list), (QStringList{"Шум в слушалката", "Шум по линия"}));
        click(list->viewport(), list->visualItemRect(list->item(1)).center());
        QCOMPARE(description->toPlainText(), QStringLiteral("Шум по линия"));
        QVERIFY(!list->isVisible());
    }

    // A long cause is offered whole, in a list as wide as it needs within the
    // window; one wider than the window is cut there, with its whole text in
    // a tool tip.
    void longEntriesShownWhole()
    {
        const QString longCause = QStringLiteral(
            "Мокър кабел в шахта, подсушен и изолиран Съобщено на абоната и на дежурния в АТЦ");
        const QString endless = QStringLiteral("Кабел ") + QString(300, QLatin1Char('x'));
        ShownWindow window(
            Today,
            yearFileOf(
                {faultLine({"02.03.2024", "08:00", "Шум", "02.03.2024", "10:00", longCause}),
                 faultLine({"03.03.2024", "08:00", "Шум", "03.03.2024", "10:00", endless})}));
        click(window.child(QStringLiteral("Badd")));
        auto* cause = window.child<QPlainTextEdit>(QStringLiteral("memo_out"));
        auto* list = window.child<QListWidget>(QStringLiteral("memo_outWords"));
        cause->setFocus();
        type(cause, "каб");
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(items(list).size(), 2);
        const QModelIndex whole = list->model()->index(items(list).indexOf(longCause), 0);
        QVERIFY(!CutTextTips::isCut(list, whole));
        QVERIFY(CutTextTips::installedOn(list));
        QVERIFY(window.form().rect().contains(list->geometry()));
    }

    void datesOfferNothing()
    {
        ShownWindow window(Today, yearFileOf(Faults));
        click(window.child(QStringLiteral("Badd")));
        for (const char* name : {"ed_inDate", "ed_inHM", "ed_outDate", "ed_outHM"})
            QVERIFY(!window.form().findChild<QListWidget*>(QString::fromLatin1(name) +
                                                           QStringLiteral("Words")));
    }
};

QTEST_MAIN(tst_WordOffer)
#include "tst_wordoffer.moc"
