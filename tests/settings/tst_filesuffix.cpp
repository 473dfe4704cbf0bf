// Which data-file suffixes may become part of the year file's name.
#include "settings/FileSuffix.h"

#include <QtTest>

// Feeds sample suffixes to fileSuffixProblem, which answers with no value for a usable suffix and
// with a text for a refused one. The first table asks only whether a suffix passes, the second for
// the exact wording. Qt Test runs a method once for each row of the _data method named after it,
// and since no state is kept between runs, rows can be added or reordered freely.
class TestFileSuffix final : public QObject {
    Q_OBJECT
private slots:
    void safety_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("safe");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("letters") << QStringLiteral("abc") << true;
        QTest::newRow("cyrillic") << QStringLiteral("Сф") << true;
        QTest::newRow("digits, dash, underscore, space") << QStringLiteral("_v-2 x") << true;
        QTest::newRow("one dot") << QStringLiteral("a.b") << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        // Both a separator and ".." are in this suffix, so it would be refused for either; which
        // one gets named does not matter here.
        QTest::newRow("climbing out") << QStringLiteral("/../../x") << false;
        QTest::newRow("two dots") << QStringLiteral("..") << false;
        QTest::newRow("two dots inside") << QStringLiteral("a..b") << false;
        // QString(QChar(0)) has length one, unlike the empty suffix in the first row, which
        // passes.
        QTest::newRow("NUL") << QString(QChar(0)) << false;
        QTest::newRow("tab") << QStringLiteral("a\tb") << false;
        QTest::newRow("line feed") << QStringLiteral("a\n") << false;
        QTest::newRow("carriage return") << QStringLiteral("\ra") << false;
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << false;
        // 0x98 lies above DEL, so a check for codes below 0x20 and for 0x7F alone would let it
        // through.
        QTest::newRow("C1 control 0x98") << QString(QChar(0x98)) << false;
        QTest::newRow("colon") << QStringLiteral("c:") << false;
        QTest::newRow("star") << QStringLiteral("*") << false;
        QTest::newRow("question mark") << QStringLiteral("?") << false;
        QTest::newRow("quote") << QStringLiteral("\"") << false;
        QTest::newRow("angle brackets") << QStringLiteral("<>") << false;
        QTest::newRow("bar") << QStringLiteral("|") << false;
    }
    void safety()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, safe);
        const std::optional<QString> problem = fileSuffixProblem(suffix);
        QCOMPARE(!problem.has_value(), safe);
        if (problem)
            QVERIFY(!problem->isEmpty());
    }

    void problemSaysWhat_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("problem");
        QTest::newRow("separator")
            << QStringLiteral("a/b") << QStringLiteral("съдържа разделител на път „/“");
        // The code is written in decimal: a tab is character 9.
        QTest::newRow("control") << QStringLiteral("a\tb")
                                 << QStringLiteral("съдържа управляващ знак (код 9)");
        QTest::newRow("two dots") << QStringLiteral("a..b") << QStringLiteral("съдържа „..“");
        QTest::newRow("forbidden") << QStringLiteral("a:b")
                                   << QStringLiteral("съдържа знака „:“, който не може да бъде "
                                                     "част от име на файл");
    }
    void problemSaysWhat()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, problem);
        // An accepted suffix becomes an empty string here, which matches no row, so the comparison
        // fails instead of reading an optional without a value.
        QCOMPARE(fileSuffixProblem(suffix).value_or(QString()), problem);
    }
};

QTEST_APPLESS_MAIN(TestFileSuffix)
#include "tst_filesuffix.moc"
