// The text query behind the settings prompt: its geometry and its keys.
#include "gui/PasswordQuery.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next modal query as soon as it is open.
void answerNextQuery(const std::function<void(PasswordQueryDialog&)>& act)
{
    // The query runs its own event loop and blocks its caller, so the answer has to be scheduled
    // before the query is opened. The zero timer fires once that inner loop runs, when the dialog
    // is the active modal widget. The lambda copies act, because this function has returned by
    // then.
    QTimer::singleShot(0, qApp, [act] {
        auto* dialog = qobject_cast<PasswordQueryDialog*>(QApplication::activeModalWidget());
        // A failure here leaves just the lambda. It is recorded against the running test, whose
        // own function still goes on.
        if (!dialog) {
            QFAIL("no query is open");
            return;
        }
        act(*dialog);
    });
}

} // namespace

class TestPasswordQuery final : public QObject {
    Q_OBJECT
private slots:
    // Each row holds a * b / c rounded to the nearest integer. The divisors 4 and 8 recur on
    // purpose: widths in the layout are scaled in quarters of a character, as in 164 * 6 / 4 =
    // 246.
    void mulDiv_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("result");
        QTest::newRow("exact") << 164 << 6 << 4 << 246;
        // 50 * 5 / 4 is 62.5 and becomes 63; plain integer division would give 62.
        QTest::newRow("half rounds up") << 50 << 5 << 4 << 63;
        // 14 * 15 / 8 is 26.25 and drops to 26, while the next row's 14 * 13 / 8 is 22.75 and
        // rises to 23.
        QTest::newRow("below half rounds down") << 14 << 15 << 8 << 26;
        QTest::newRow("above half rounds up") << 14 << 13 << 8 << 23;
        // 10 * -3 / 4 is -7.5. The half moves away from zero to -8, so adding a positive half
        // before truncating would be wrong for negative products.
        QTest::newRow("negative half rounds away from zero") << 10 << -3 << 4 << -8;
        QTest::newRow("two negatives") << -7 << 3 << -4 << 5;
        // The product 4294967294 does not fit in an int, so the multiplication needs a wider type
        // even though the quotient fits.
        QTest::newRow("product beyond 32 bits") << 2147483647 << 2 << 2 << 2147483647;
        // A zero divisor gives -1 instead of trapping, so -1 is also a possible ordinary result
        // that callers cannot tell apart.
        QTest::newRow("division by zero") << 1 << 1 << 0 << -1;
    }
    void mulDiv()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, result);
        QCOMPARE(MulDiv(a, b, c), result);
    }

    // Expected rectangles in pixels for given character units. Values must be streamed in the
    // order of the addColumn calls, with matching types.
    void layout_data()
    {
        QTest::addColumn<QSize>("units");
        QTest::addColumn<int>("promptHeight");
        QTest::addColumn<int>("entryHeight");
        QTest::addColumn<QRect>("prompt");
        QTest::addColumn<QRect>("entry");
        QTest::addColumn<QRect>("ok");
        QTest::addColumn<QRect>("cancel");
        QTest::addColumn<QSize>("client");
        // The prompt is 164 * 6 / 4 = 246 wide. Going down, the entry starts 5 below the prompt
        // (13 + 13 + 5 = 31), the buttons 15 below the entry (31 + 21 + 15 = 67), and the client
        // ends 13 below the buttons (67 + 23 + 13 = 103).
        QTest::newRow("X 6, Y 13")
            << QSize(6, 13) << 13 << 21 << QRect(12, 13, 246, 13) << QRect(12, 31, 246, 21)
            << QRect(57, 67, 75, 23) << QRect(138, 67, 75, 23) << QSize(270, 103);
        // An odd width unit brings out the halves: the buttons are 63 wide here against 75 for a
        // unit of 6, in the same ratio of 50 / 4.
        QTest::newRow("X 5, Y 13: halves round up")
            << QSize(5, 13) << 13 << 21 << QRect(10, 13, 205, 13) << QRect(10, 31, 205, 21)
            << QRect(48, 67, 63, 23) << QRect(115, 67, 63, 23) << QSize(225, 103);
        // A taller prompt moves everything under it: 15 + 30 + 5 = 50 for the entry, 50 + 22 + 15
        // = 87 for the buttons, 87 + 26 + 13 = 126 for the client height.
        QTest::newRow("X 7, Y 15, prompt of two lines")
            << QSize(7, 15) << 30 << 22 << QRect(14, 15, 287, 30) << QRect(14, 50, 287, 22)
            << QRect(67, 87, 88, 26) << QRect(161, 87, 88, 26) << QSize(315, 126);
    }
    void layout()
    {
        QFETCH(QSize, units);
        QFETCH(int, promptHeight);
        QFETCH(int, entryHeight);
        QFETCH(QRect, prompt);
        QFETCH(QRect, entry);
        QFETCH(QRect, ok);
        QFETCH(QRect, cancel);
        QFETCH(QSize, client);
        // The layout is computed from plain numbers without a widget, so these pixel values hold
        // whatever fonts the machine has.
        const PasswordQueryLayout l = passwordQueryLayout(units, promptHeight, entryHeight);
        QCOMPARE(l.prompt, prompt);
        QCOMPARE(l.entry, entry);
        QCOMPARE(l.ok, ok);
        QCOMPARE(l.cancel, cancel);
        QCOMPARE(l.client, client);
    }

    void averageCharSize()
    {
        const QFontMetrics metrics(QApplication::font());
        const QSize units = AverageCharSize(metrics);
        // The divisor 52 below is the number of letters in this string, 26 capitals and 26 small
        // ones; the two must change together.
        const QString letters =
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // The whole string is measured once and then divided with truncation: an advance of 365
        // gives 7.
        QCOMPARE(units.width(), metrics.horizontalAdvance(letters) / 52);
        QCOMPARE(units.height(), metrics.height());
        // A zero unit would scale every width to nothing, since 164 * 0 / 4 is 0.
        QVERIFY(units.width() > 0);
    }

    // Two font sizes make sure that the geometry is derived from the font and not fixed in pixels.
    void dialogFollowsItsLayout_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("11 pixels") << 11;
        QTest::newRow("16 pixels") << 16;
    }
    void dialogFollowsItsLayout()
    {
        QFETCH(int, pixelSize);
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        // The application font is shared by all tests in this process, so it is saved here and put
        // back right after the dialog is built.
        const QFont previous = QApplication::font();
        QApplication::setFont(font);
        PasswordQueryDialog dialog(QStringLiteral("Парола за настройките"),
                                   QStringLiteral("Въведи парола:"), true, QString());
        QApplication::setFont(previous);
        // The units come from the dialog's own font, as the application font has already been
        // restored.
        const QSize units = AverageCharSize(QFontMetrics(dialog.font()));
        // The prompt's height depends on the width it wraps at, so that width is worked out first,
        // with the same 164 quarters the layout uses.
        const PasswordQueryLayout expected = passwordQueryLayout(
            units, dialog.promptLabel()->heightForWidth(MulDiv(164, units.width(), 4)),
            dialog.entry()->sizeHint().height());
        // First the layout the dialog reports, then the real geometry of each widget: either could
        // be right while the other is not.
        QVERIFY(dialog.queryLayout() == expected);
        QCOMPARE(dialog.promptLabel()->geometry(), expected.prompt);
        QCOMPARE(dialog.entry()->geometry(), expected.entry);
        QCOMPARE(dialog.okButton()->geometry(), expected.ok);
        QCOMPARE(dialog.cancelButton()->geometry(), expected.cancel);
        QCOMPARE(dialog.size(), expected.client);
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize()); // fixed size
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Парола за настройките"));
        QCOMPARE(dialog.okButton()->text(), QStringLiteral("Ok"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        // Enter in the entry reaches Ok through the default button, which keysAndButtons relies
        // on.
        QVERIFY(dialog.okButton()->isDefault());
    }

    void longPromptWrapsAndPushesDown()
    {
        PasswordQueryDialog shortOne(QString(), QStringLiteral("Въведи парола:"), true, QString());
        const QString longText = QStringLiteral("Въведи паролата, с която се отварят настройките "
                                                "на програмата за отчет на повредите:");
        PasswordQueryDialog longOne(QString(), longText, true, QString());
        // Working with the difference in height keeps the test free of font metrics. Everything
        // below the prompt must move by exactly this amount, while the equal widths show that the
        // text wraps instead of widening the dialog.
        const int extra = longOne.promptLabel()->height() - shortOne.promptLabel()->height();
        QVERIFY(extra > 0);
        QCOMPARE(longOne.promptLabel()->width(), shortOne.promptLabel()->width());
        QCOMPARE(longOne.entry()->y(), shortOne.entry()->y() + extra);
        QCOMPARE(longOne.okButton()->y(), shortOne.okButton()->y() + extra);
        QCOMPARE(longOne.height(), shortOne.height() + extra);
    }

    void entry_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Five characters typed, the space included, give five stars.
        QTest::newRow("masked") << true << QStringLiteral("Ab1 x") << QStringLiteral("*****");
        QTest::newRow("plain") << false << QStringLiteral("Ab1 x") << QStringLiteral("Ab1 x");
        // Of 300 typed characters the first 255 stay and the other 45 are dropped.
        QTest::newRow("at most 255 characters")
            << true << QString(300, QLatin1Char('q')) << QString(255, QLatin1Char('*'));
    }
    void entry()
    {
        QFETCH(bool, masked);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        PasswordQueryDialog dialog(QString(), QString(), masked, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.entry(), typed);
        // displayText() is what the user sees, stars when masked, whereas text() below must still
        // give the real characters.
        QCOMPARE(dialog.entry()->displayText(), shown);
        QCOMPARE(dialog.text(), typed.left(255));
    }

    void initialValueIsSelected()
    {
        PasswordQueryDialog dialog(QString(), QString(), true, QStringLiteral("old"));
        QCOMPARE(dialog.text(), QStringLiteral("old"));
        // With the old value selected, the first key typed replaces it; queryHandsBackTheText
        // depends on this.
        QCOMPARE(dialog.entry()->selectedText(), QStringLiteral("old"));
    }

    void keysAndButtons_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        // QTestData turns a string literal into a QString, so it fits the column's type.
        QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
        QTest::newRow("Ok") << "ok" << int(QDialog::Accepted);
        QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
        QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
        QTest::newRow("close box") << "close" << int(QDialog::Rejected);
    }
    void keysAndButtons()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        PasswordQueryDialog dialog(QString(), QString(), true, QString());
        // The dialog is shown and not executed, so control stays with the test and result() can be
        // read afterwards.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.entry(), QStringLiteral("secret"));
        // Any action not named in this chain falls through to close(), which is how the "close"
        // row is served.
        if (action == "enter")
            QTest::keyClick(dialog.entry(), Qt::Key_Return);
        else if (action == "escape")
            QTest::keyClick(dialog.entry(), Qt::Key_Escape);
        else if (action == "ok")
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        else if (action == "cancel")
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        else
            dialog.close();
        // A fresh QDialog already has the result Rejected, so for the rejecting rows it is this
        // check that shows the key or click took effect.
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), result);
    }

    void queryHandsBackTheText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("value");
        QTest::newRow("Ok") << true << true << QStringLiteral("new");
        // Although "new" is typed in this row too, a rejected query must leave the caller's text
        // as it was.
        QTest::newRow("Escape") << false << false << QStringLiteral("old");
    }
    void queryHandsBackTheText()
    {
        QFETCH(bool, accept);
        QFETCH(bool, answered);
        QFETCH(QString, value);
        // Lined up before the call, because PasswordQuery does not return until it is answered.
        answerNextQuery([accept](PasswordQueryDialog& dialog) {
            QTest::keyClicks(dialog.entry(), QStringLiteral("new")); // replaces the selection
            QTest::keyClick(dialog.entry(), accept ? Qt::Key_Return : Qt::Key_Escape);
        });
        // The variable goes in as the initial value and comes back as the answer.
        QString text = QStringLiteral("old");
        QCOMPARE(PasswordQuery(QStringLiteral("Парола за настройките"),
                               QStringLiteral("Въведи парола:"), true, text),
                 answered);
        QCOMPARE(text, value);
    }
};

QTEST_MAIN(TestPasswordQuery)
#include "tst_passwordquery.moc"
