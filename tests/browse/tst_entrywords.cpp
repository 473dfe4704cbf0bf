// The words the detail panel offers: the earlier entries of a field in the
// open year and the year before, the most used first (of equal counts the
// one used last), capital and small letters alike, a memo's line breaks
// shown as spaces.
#include "browse/EntryWords.h"
#include "support/FaultLines.h"

#include <QtTest>

namespace {

QByteArray withCause(const QString& cause, const QString& side = {},
                     const QString& description = QStringLiteral("Няма тон"))
{
    return faultLine({"02.01.2027", "08:00", description, "02.01.2027", "09:00", cause, side});
}

} // namespace

class tst_EntryWords final : public QObject {
    Q_OBJECT
private slots:
    void offered_data()
    {
        QTest::addColumn<RecordList>("year");
        QTest::addColumn<RecordList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        const RecordList causes = {
            withCause("Мокър кабел в шахта"),
            withCause("Подменена платка"),
            withCause("мокър кабел в шахта"),
            withCause("Повреден кабел"),
            withCause("МОКЪР КАБЕЛ В ШАХТА"),
            withCause("Повреден кабел"),
            withCause(""),
        };
        QTest::newRow("most used first, one spelling as first written")
            << causes << RecordList{} << "каб"
            << QStringList{"Мокър кабел в шахта", "Повреден кабел"};
        QTest::newRow("capital letters typed")
            << causes << RecordList{} << "КАБЕЛ В" << QStringList{"Мокър кабел в шахта"};
        QTest::newRow("anywhere in the entry")
            << causes << RecordList{} << "латк" << QStringList{"Подменена платка"};
        QTest::newRow("nothing matches") << causes << RecordList{} << "влага" << QStringList{};
        QTest::newRow("nothing typed") << causes << RecordList{} << "" << QStringList{};
        QTest::newRow("the field closer can be in no entry")
            << causes << RecordList{} << "ка^" << QStringList{};
        QTest::newRow("Latin in either case")
            << RecordList{withCause("Reset на BTS"), withCause("reset на bts"),
                          withCause("Смяна на UPS")}
            << RecordList{} << "bts" << QStringList{"Reset на BTS"};
        QTest::newRow("the year before counts too")
            << RecordList{withCause("Повреден кабел")}
            << RecordList{withCause("Мокър кабел"), withCause("Мокър кабел")} << "кабел"
            << QStringList{"Мокър кабел", "Повреден кабел"};
        QTest::newRow("a memo's line breaks as spaces, found across them")
            << RecordList{withCause("Снаждане\r\nна кабела"), withCause("Снаждане на кабела")}
            << RecordList{} << "снаждане на" << QStringList{"Снаждане на кабела"};
        QTest::newRow("equal counts, the one used last first")
            << RecordList{withCause("Б кабел"), withCause("А кабел"), withCause("В кабел"),
                          withCause("б КАБЕЛ"), withCause("А кабел"), withCause("Б кабел")}
            << RecordList{withCause("В кабел")} << "кабел"
            << QStringList{"Б кабел", "А кабел", "В кабел"};
    }
    void offered()
    {
        QFETCH(RecordList, year);
        QFETCH(RecordList, before);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        const EntryWords words = collectEntryWords(year, before);
        QCOMPARE(offeredWords(words.cause, typed), offered);
    }

    // Each field offers its own entries.
    void threeFields()
    {
        const RecordList year = {
            withCause("Влага", "Петров, АТЦ Север, 0888 123 456", "Шум по линия 2"),
            withCause("Влага", "Иванов, АТЦ Юг", "Няма тон"),
            withCause("Платка", "Петров, АТЦ Север, 0888 123 456", "Шум по\r\nлиния 3"),
        };
        const EntryWords words = collectEntryWords(year, {});
        QCOMPARE(offeredWords(words.oppositeSide, "атц"),
                 (QStringList{"Петров, АТЦ Север, 0888 123 456", "Иванов, АТЦ Юг"}));
        QCOMPARE(offeredWords(words.description, "шум"),
                 (QStringList{"Шум по линия 3", "Шум по линия 2"}));
        QCOMPARE(offeredWords(words.cause, "а"), (QStringList{"Влага", "Платка"}));
        QCOMPARE(offeredWords(words.cause, "петров"), QStringList{});
    }

    void atMostTheLimit()
    {
        RecordList year;
        for (int k = 0; k < 30; ++k)
            year << withCause(QStringLiteral("Кабел %1").arg(k, 2, 10, QLatin1Char('0')));
        const EntryWords words = collectEntryWords(year, {});
        QCOMPARE(offeredWords(words.cause, "кабел").size(), 10);
        QCOMPARE(offeredWords(words.cause, "кабел", 3),
                 (QStringList{"Кабел 29", "Кабел 28", "Кабел 27"}));
    }

    // A year of 100,000 faults and the year before: every spelling counted.
    void hundredThousandFaults()
    {
        RecordList year;
        RecordList before;
        year.reserve(100000);
        for (int k = 0; k < 100000; ++k) {
            const QString cause = QStringLiteral("Причина %1").arg(k % 1000);
            year << withCause(k % 2 ? cause.toUpper() : cause,
                              QStringLiteral("Техник %1").arg(k % 7),
                              QStringLiteral("Описание %1").arg(k));
        }
        for (int k = 0; k < 5000; ++k)
            before << withCause(QStringLiteral("Причина 999"));
        const EntryWords words = collectEntryWords(year, before);
        QCOMPARE(words.cause.entries.size(), std::size_t(1000));
        QCOMPARE(words.cause.entries.front().count, 5100);
        QCOMPARE(offeredWords(words.cause, "причина 99", 2),
                 (QStringList{"Причина 999", "Причина 998"}));
        // Shown as first written: the 99th fault's cause, in capitals.
        QVERIFY(offeredWords(words.cause, "причина 99", 11).contains(QStringLiteral("ПРИЧИНА 99")));
        QCOMPARE(words.oppositeSide.entries.size(), std::size_t(7));
        QCOMPARE(words.description.entries.size(), std::size_t(100001));
    }
};

QTEST_GUILESS_MAIN(tst_EntryWords)
#include "tst_entrywords.moc"
