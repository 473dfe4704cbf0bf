#include "common/Cp1251.h"
#include "edit/FaultEntry.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

// The three clearing fields outDate, outHM and out stay empty, which is what makes the fault open.
// Callers get their own copy to alter.
FaultEntry openFault()
{
    FaultEntry e;
    e.inDate = QStringLiteral("05.03.2024");
    e.inHM = QStringLiteral("09:30");
    e.in = QStringLiteral("Няма сигнал");
    e.atc = QStringLiteral("Иван 0888");
    e.note = QStringLiteral("бел.");
    return e;
}

} // namespace

// Lets QTest carry a FaultEntry in a data column. It has to stand at global scope, ahead of the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(FaultEntry)

class tst_FaultEntry final : public QObject {
    Q_OBJECT
private slots:
    void shapes_data();
    void shapes();
    void recordLine_data();
    void recordLine();
    void refusal_data();
    void refusal();
    void readBack();
    void checkedLine_data();
    void checkedLine();
    void moments_data();
    void moments();
};

void tst_FaultEntry::shapes_data()
{
    QTest::addColumn<bool>("isTime");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("date plain") << false << "01.02.2024" << true;
    // A trailing letter is tolerated although it makes eleven characters, while an eleventh digit,
    // as in "01.02.20245" below, is refused.
    QTest::newRow("date with letter") << false << "01.02.2024г" << true;
    QTest::newRow("date short parts") << false << "1.2.2024" << false;
    QTest::newRow("date with dashes") << false << "01-02-2024" << false;
    QTest::newRow("date short year") << false << "01.02.24" << false;
    // Only the shape counts, not the calendar: ten dots are as long as dd.mm.yyyy and have dots in
    // the separator places.
    QTest::newRow("ten dots") << false << ".........." << true;
    QTest::newRow("date stray space") << false << " 01.02.2024" << true;
    QTest::newRow("date empty") << false << "" << false;
    QTest::newRow("date eleven") << false << "01.02.20245" << false;
    // These are digits to Unicode, so a test based on QChar::isDigit would let them through.
    QTest::newRow("date arabic-indic digits") << false << "٠١.٠٢.٢٠٢٤" << false;
    QTest::newRow("time plain") << true << "09:30" << true;
    QTest::newRow("time out of range") << true << "25:99" << true;
    QTest::newRow("time short hour") << true << "9:30" << false;
    QTest::newRow("time with dot") << true << "09.30" << false;
    QTest::newRow("time with letters") << true << "ч09:30м" << true;
    QTest::newRow("time empty") << true << "" << false;
    // Four characters, one short of HH:MM, so this is no counterpart of the ten dots accepted as a
    // date.
    QTest::newRow("time colons") << true << "::::" << false;
}

void tst_FaultEntry::shapes()
{
    QFETCH(bool, isTime);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isTime ? IsValidTime(text) : IsValidDate(text), valid);
}

void tst_FaultEntry::recordLine_data()
{
    QTest::addColumn<FaultEntry>("entry");
    QTest::addColumn<QByteArray>("line");

    // The four closers end the description and the three empty clearing fields; an empty field
    // still writes its closer.
    QTest::newRow("open fault: four closers in a row")
        << openFault() << cp1251(QStringLiteral("05.03.2024^09:30^Няма сигнал^^^^Иван 0888^бел.^"));

    FaultEntry breaks = openFault();
    breaks.in = QStringLiteral("първи\nвтори");
    breaks.outDate = QStringLiteral("06.03.2024");
    breaks.outHM = QStringLiteral("10:00");
    breaks.out = QStringLiteral("a\n\nb\n");
    breaks.note = QStringLiteral("x\ty");
    // Each line break becomes the two bytes 12 and 9, so "a\n\nb\n" gives a, 12 9, 12 9, b, 12 9.
    // The literal is split before b because a hex escape would swallow it as another digit. The
    // TAB in the note is kept.
    QTest::newRow("memo breaks stored as 12 9")
        << breaks
        << cp1251(QStringLiteral("05.03.2024^09:30^първи")) + "\x0c\x09" +
               cp1251(QStringLiteral("втори^06.03.2024^10:00^a\x0c\x09\x0c\x09"
                                     "b\x0c\x09^Иван 0888^x\ty^"));

    FaultEntry tabs = openFault();
    tabs.atc = QStringLiteral("Петър\t123");
    QTest::newRow("opposite side as typed")
        << tabs << cp1251(QStringLiteral("05.03.2024^09:30^Няма сигнал^^^^Петър\t123^бел.^"));

    // buildRecordLine neither trims nor checks shapes: spaces, the letter and 25:99 all reach the
    // line.
    FaultEntry raw;
    raw.inDate = QStringLiteral(" 01.02.2024г ");
    raw.inHM = QStringLiteral("25:99");
    raw.out = QStringLiteral(" ");
    QTest::newRow("texts as they stand")
        << raw << cp1251(QStringLiteral(" 01.02.2024г ^25:99^^^^ ^^^"));

    FaultEntry euro;
    euro.in = QStringLiteral("€ № „“");
    // The bytes are written out here, so this row does not depend on the cp1251 helper.
    QTest::newRow("Windows-1251 punctuation") << euro << QByteArray("^^\x88 \xb9 \x84\x93^^^^^^");
}

void tst_FaultEntry::recordLine()
{
    QFETCH(FaultEntry, entry);
    QFETCH(QByteArray, line);
    const RecordLineResult built = buildRecordLine(entry);
    QVERIFY2(built.ok(), qPrintable(built.message));
    QCOMPARE(built.line, line);
    QCOMPARE(built.line.count('^'), 8);
}

void tst_FaultEntry::refusal_data()
{
    QTest::addColumn<FaultEntry>("entry");
    QTest::addColumn<QString>("message");

    FaultEntry e = openFault();
    e.in = QStringLiteral("a^b");
    QTest::newRow("closer in description")
        << e << QStringLiteral("В полето \"Описание на повредата\" не е разрешен знакът \"^\".");
    // Starting afresh keeps the previous row's bad field from being the one reported.
    e = openFault();
    e.inDate = QStringLiteral("05.03.2024^");
    QTest::newRow("closer in reported date")
        << e << QStringLiteral("В полето \"Дата на завеждане\" не е разрешен знакът \"^\".");
    e = openFault();
    e.atc = QStringLiteral("Иван ☃ 0888");
    QTest::newRow("snowman in opposite side")
        << e << QStringLiteral("В полето \"Отсрещна страна\" не е разрешен знакът \"☃\" (U+2603).");
    // The emoji precedes the closer, so it is the one named, and its surrogate pair is reported as
    // the single code point U+1F600.
    e = openFault();
    e.note = QStringLiteral("ok 😀 ^");
    QTest::newRow("first bad character of the note")
        << e << QStringLiteral("В полето \"Забележка\" не е разрешен знакът \"😀\" (U+1F600).");
    // Both fields are bad. The clearing time precedes the cause in the line, so it is reported,
    // whatever the order of assignment here.
    e = openFault();
    e.out = QStringLiteral("ü");
    e.outHM = QStringLiteral("^");
    QTest::newRow("first field wins")
        << e << QStringLiteral("В полето \"Час на отстраняване\" не е разрешен знакът \"^\".");
    // The same break is accepted in the description and the cause, where it is stored as 12 9.
    e = openFault();
    e.atc = QStringLiteral("ред\nдруг");
    QTest::newRow("line break in a one-line field")
        << e << QStringLiteral("В полето \"Отсрещна страна\" не е разрешен знакът за нов ред.");
}

void tst_FaultEntry::refusal()
{
    QFETCH(FaultEntry, entry);
    QFETCH(QString, message);
    const RecordLineResult built = buildRecordLine(entry);
    QVERIFY(!built.ok());
    QCOMPARE(built.message, message);
    QVERIFY(built.line.isEmpty());
}

void tst_FaultEntry::readBack()
{
    FaultEntry e = openFault();
    e.in = QStringLiteral("първи\nвтори");
    e.out = QStringLiteral("x");
    e.atc = QStringLiteral("a\tb");
    const QByteArray line = buildRecordLine(e).line;
    const FaultEntry back = entryFromRecordLine(line);
    QCOMPARE(back.in, e.in);
    QCOMPARE(back.atc, e.atc);
    // Building again from the parsed entry must give identical bytes, which also covers the fields
    // not compared above.
    QCOMPARE(buildRecordLine(back).line, line);

    // A TAB in a stored memo comes back as a line break, in the opposite side it stays.
    const FaultEntry tab = entryFromRecordLine("01.01.2024^^a\tb^^^^c\td^^");
    QCOMPARE(tab.in, QStringLiteral("a\nb"));
    QCOMPARE(tab.atc, QStringLiteral("c\td"));
}

// The checks first, in their order, then the refusals of the line itself.
void tst_FaultEntry::checkedLine_data()
{
    QTest::addColumn<FaultEntry>("entry");
    QTest::addColumn<QString>("error"); // empty: stored
    FaultEntry badDate = openFault();
    badDate.inDate = QStringLiteral("5.3.2024");
    FaultEntry otherYear = openFault();
    otherYear.inDate = QStringLiteral("05.03.2023");
    FaultEntry closer = openFault();
    closer.in = QStringLiteral("a^b");
    QTest::newRow("stored") << openFault() << QString();
    QTest::newRow("a check fails")
        << badDate << QStringLiteral("Датата на завеждане на повредата не е попълнена коректно.");
    QTest::newRow("another year")
        << otherYear
        << QStringLiteral("Годината на завеждане на повредата не е попълнен вярно.\r\n"
                          "Повредата трябва да е за 2024 година");
    // The closer gets past the checks and is refused by the line building, with the same message
    // as in refusal_data.
    QTest::newRow("passes the checks, refused as a line")
        << closer
        << QStringLiteral("В полето \"Описание на повредата\" не е разрешен знакът \"^\".");
}

void tst_FaultEntry::checkedLine()
{
    QFETCH(FaultEntry, entry);
    QFETCH(QString, error);
    const RecordLineResult result = checkedRecordLine(entry, QStringLiteral("2024"));
    QCOMPARE(result.message, error);
    QCOMPARE(result.line, error.isEmpty() ? buildRecordLine(entry).line : QByteArray());
}

// Dates that are days of the calendar, times within the day, and a fault
// cleared no earlier than it was reported.
void tst_FaultEntry::moments_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QStringList>("moments"); // reported date, time, cleared date, time
    QTest::addColumn<QString>("error");       // empty: stored

    const QString reportedDate =
        QStringLiteral("Датата на завеждане на повредата не е попълнена коректно.");
    const QString reportedTime =
        QStringLiteral("Часът на завеждане на повредата не е попълнен коректно.");
    const QString clearedDate =
        QStringLiteral("Датата на отстраняване на повредата не е попълнена коректно.");
    const QString clearedTime =
        QStringLiteral("Часът на отстраняване на повредата не е попълнен коректно.");
    const auto row = [](const char* name, const char* year, QStringList moments,
                        const QString& error) {
        QTest::newRow(name) << QString::fromLatin1(year) << moments << error;
    };
    row("29.02 of a leap year", "2024", {"29.02.2024", "09:30", "", ""}, {});
    row("29.02 of a common year", "2025", {"29.02.2025", "09:30", "", ""}, reportedDate);
    row("31.04", "2024", {"31.04.2024", "09:30", "", ""}, reportedDate);
    row("month 13", "2024", {"01.13.2024", "09:30", "", ""}, reportedDate);
    row("day 00", "2024", {"00.01.2024", "09:30", "", ""}, reportedDate);
    row("ten dots", "2024", {"..........", "09:30", "", ""}, reportedDate);
    row("a letter after a real date", "2024", {"01.03.2024г", "09:30", "", ""}, {});
    row("24:00", "2024", {"01.03.2024", "24:00", "", ""}, reportedTime);
    row("minute 60", "2024", {"01.03.2024", "12:60", "", ""}, reportedTime);
    row("23:59", "2024", {"01.03.2024", "23:59", "", ""}, {});
    row("00:00", "2024", {"01.03.2024", "00:00", "", ""}, {});
    row("cleared 31.11", "2026", {"30.11.2026", "09:30", "31.11.2026", "10:00"}, clearedDate);
    row("cleared 25:70", "2026", {"30.11.2026", "09:30", "30.11.2026", "25:70"}, clearedTime);
    row("cleared at 24:00", "2026", {"30.11.2026", "09:30", "30.11.2026", "24:00"}, clearedTime);
    row("cleared one minute before", "2027", {"03.01.2027", "09:00", "03.01.2027", "08:59"},
        QStringLiteral("Повредата не може да е отстранена (03.01.2027 08:59) преди да е "
                       "заведена (03.01.2027 09:00)."));
    row("cleared the day before, no time", "2027", {"03.01.2027", "09:00", "02.01.2027", ""},
        QStringLiteral("Повредата не може да е отстранена (02.01.2027) преди да е заведена "
                       "(03.01.2027 09:00)."));
    row("equal moments", "2027", {"03.01.2027", "09:00", "03.01.2027", "09:00"}, {});
    row("cleared one minute after", "2027", {"03.01.2027", "09:00", "03.01.2027", "09:01"}, {});
    row("same day, no time", "2027", {"03.01.2027", "09:00", "03.01.2027", ""}, {});
    row("cleared next year", "2026", {"31.12.2026", "23:59", "01.01.2027", "00:00"}, {});
    row("the moments as shapes", "2027", {"03.01.2027", "ч09:00", "03.01.2027г", "08:00ч"},
        QStringLiteral("Повредата не може да е отстранена (03.01.2027 08:00) преди да е "
                       "заведена (03.01.2027 09:00)."));
}

void tst_FaultEntry::moments()
{
    QFETCH(QString, year);
    QFETCH(QStringList, moments);
    QFETCH(QString, error);
    FaultEntry entry = openFault();
    entry.inDate = moments.at(0);
    entry.inHM = moments.at(1);
    entry.outDate = moments.at(2);
    entry.outHM = moments.at(3);
    if (!entry.outDate.isEmpty())
        entry.out = QStringLiteral("кабел");
    QCOMPARE(firstFailedCheck(entry, year).value_or(QString()), error);
}

QTEST_GUILESS_MAIN(tst_FaultEntry)
#include "tst_FaultEntry.moc"
