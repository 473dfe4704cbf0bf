#include "common/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>
#include <algorithm>
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// The system's own codec for Windows-1251: ICU's through Qt on Linux; on
// Windows (where Qt has no ICU) the code page 1251 of Windows itself.
struct SystemCodec {
    QString text;
    QByteArray bytes;
    bool error = false;
};

SystemCodec systemDecode(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    std::wstring wide(size_t(bytes.size()) + 1, L'\0');
    const int n = MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                                      wide.data(), int(wide.size()));
    return {QString::fromWCharArray(wide.data(), std::max(n, 0)), {}, n == 0 && !bytes.empty()};
#else
    QStringDecoder decoder("windows-1251");
    const QString text = decoder.decode(bytes);
    return {text, {}, decoder.hasError()};
#endif
}

SystemCodec systemEncode(const QString& text)
{
#ifdef Q_OS_WIN
    const std::wstring wide = text.toStdWString();
    QByteArray bytes(text.size() * 2 + 1, '\0');
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                      bytes.data(), int(bytes.size()), nullptr, &usedDefault);
    bytes.resize(std::max(n, 0));
    return {{}, bytes, usedDefault || (n == 0 && !text.isEmpty())};
#else
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    return {{}, bytes, encoder.hasError()};
#endif
}

} // namespace

class tst_Cp1251 final : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void unstorable_data();
    void unstorable();
    void everyByteAsTheSystemCodec();
    void everyCharacterAsTheSystemCodec();
    void textsAsTheSystemCodec_data();
    void textsAsTheSystemCodec();
};

void tst_Cp1251::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    // The loop takes in 0x98, which Windows-1251 leaves unassigned.
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = Cp1251::toText(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0xC0), QChar(0x0410)); // А
    QCOMPARE(text.at(0xFF), QChar(0x044F)); // я
    QCOMPARE(Cp1251::fromText(text), std::optional<QByteArray>(all));
    QCOMPARE(Cp1251::firstUnstorable(text), std::nullopt);
}

void tst_Cp1251::unstorable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("first");
    QTest::newRow("telephone sign") << QString("тел. \u260E 123") << QChar(0x260E);
    QTest::newRow("Greek") << QString("αβ") << QChar(0x03B1);
    // U+1F600 takes two UTF-16 units, D83D and DE00; the first of them is reported.
    QTest::newRow("outside the first plane") << QString::fromUcs4(U"a\U0001F600") << QChar(0xD83D);
}

void tst_Cp1251::unstorable()
{
    QFETCH(QString, text);
    QFETCH(QChar, first);
    QCOMPARE(Cp1251::fromText(text), std::nullopt);
    QCOMPARE(Cp1251::firstUnstorable(text), std::optional<QChar>(first));
}

void tst_Cp1251::everyByteAsTheSystemCodec()
{
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const SystemCodec expected = systemDecode(QByteArrayView(&byte, 1));
        QVERIFY(!expected.error);
        QCOMPARE(Cp1251::toText(QByteArrayView(&byte, 1)), expected.text);
    }
    const char unassigned = char(0x98);
    QCOMPARE(Cp1251::toText(QByteArrayView(&unassigned, 1)), QString(QChar(0x0098)));
}

// Every character of the first plane stored as the system's codec stores it,
// refused where it reports an error; a lone surrogate refused (the system's
// codec waits for its other half).
void tst_Cp1251::everyCharacterAsTheSystemCodec()
{
    int storable = 0;
    for (int u = 0; u < 0x10000; ++u) {
        const QString text{QChar(char16_t(u))};
        if (text.at(0).isSurrogate()) {
            QCOMPARE(Cp1251::fromText(text), std::nullopt);
            continue;
        }
        const SystemCodec expected = systemEncode(text);
        const std::optional<QByteArray> ours = Cp1251::fromText(text);
        if (expected.error) {
            QVERIFY2(!ours, qPrintable(QString::number(u, 16)));
            QCOMPARE(Cp1251::firstUnstorable(text), std::optional<QChar>(text.at(0)));
        } else {
            QVERIFY2(ours, qPrintable(QString::number(u, 16)));
            QCOMPARE(*ours, expected.bytes);
            QCOMPARE(Cp1251::firstUnstorable(text), std::nullopt);
            ++storable;
        }
    }
    QCOMPARE(storable, 256);
}

void tst_Cp1251::textsAsTheSystemCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("Latin") << QStringLiteral("MDF 2-31-07, 48V");
    QTest::newRow("Bulgarian") << QStringLiteral("Повреда в кабела към АТЦ „Изток“ — инж. Петров");
    QTest::newRow("signs") << QStringLiteral("№ 12 € 3,50 ‰ … • ™ ©");
    QTest::newRow("other Cyrillic") << QStringLiteral("Ґґ Єє Її Ўў Ђђ Љљ Њњ Ћћ Џџ");
    QTest::newRow("line breaks and control") << QStringLiteral("a\r\nb\tc") + QChar(0x0098);
    QTest::newRow("a character after the text") << QStringLiteral("свободно ЀѐӁ");
    QTest::newRow("replacement character") << QStringLiteral("ред \uFFFD");
    QTest::newRow("Latin-1 beyond the table") << QStringLiteral("café ß");
    QTest::newRow("outside the first plane") << QString::fromUcs4(U"тел. \U0001F4DE");
}

void tst_Cp1251::textsAsTheSystemCodec()
{
    QFETCH(QString, text);
    const SystemCodec expected = systemEncode(text);
    const std::optional<QByteArray> ours = Cp1251::fromText(text);
    QCOMPARE(ours.has_value(), !expected.error);
    if (ours) {
        QCOMPARE(*ours, expected.bytes);
        QCOMPARE(Cp1251::toText(*ours), systemDecode(expected.bytes).text);
        QCOMPARE(Cp1251::toText(*ours), text);
    }
}

QTEST_APPLESS_MAIN(tst_Cp1251)
#include "tst_cp1251.moc"
