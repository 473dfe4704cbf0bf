// The key press posted to the running instance: its message parameter and
// keyboard state, its bytes on the wire, and the posting itself.
#include "app/PostKeyToWindow.h"
#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Follows a key press from its making to its delivery: the message parameter and keyboard state
// worked out for a key, the reader that rebuilds messages from raw bytes, and the post through a
// local socket to a listening server. The table-driven slots take their rows from the slot of the
// same name ending in _data. The socket cases meet at one name inside a temporary folder, which
// init makes anew before each row and cleanup removes.
Q_DECLARE_METATYPE(ShiftState)

namespace {

// Builds the expected state with one byte per virtual key: the high bit is set at the listed
// entries and the rest stay zero. The list 0x10, 0x12 marks bytes 16 and 18. Entries index the
// array directly, so they must be below KeyboardStateSize.
QByteArray stateWithPressed(const QList<int>& entries)
{
    QByteArray state(KeyboardStateSize, '\0');
    for (int entry : entries)
        state[entry] = char(0x80);
    return state;
}

} // namespace

class tst_PostKey final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyMessage_data();
    void keyMessage();
    void scanCode_data();
    void scanCode();
    void messageCrossesTheWireWhole();
    void readerDropsForeignBytes_data();
    void readerDropsForeignBytes();
    void postsDownThenUp();
    void postsNothingWhenInstanceIsGone_data();
    void postsNothingWhenInstanceIsGone();

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QString m_name;
};

void tst_PostKey::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_name = m_runtime->filePath(QStringLiteral("instance"));
}

void tst_PostKey::cleanup()
{
    m_runtime.reset();
}

void tst_PostKey::keyMessage_data()
{
    QTest::addColumn<quint16>("key");
    QTest::addColumn<ShiftState>("shift");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("keyUp");
    QTest::addColumn<quint16>("kind");
    QTest::addColumn<quint32>("parameter");
    QTest::addColumn<QList<int>>("pressed");

    // A value streamed into a row must have exactly the type of its column, so the key gets its
    // quint16 here once.
    const quint16 esc = VK_ESCAPE;
    const ShiftState none;
    // The scan code sits in bits 16 to 23, so Escape with scan code 1 gives 0x00010000. The low
    // word, the repeat count, stays zero.
    QTest::newRow("escape down") << esc << none << false << false << WM_KEYDOWN << 0x00010000u
                                 << QList<int>{};
    // A release sets the top two bits, previously down and now going up: 0xC0000000 + 0x00010000.
    QTest::newRow("escape up") << esc << none << false << true << WM_KEYUP << 0xC0010000u
                               << QList<int>{};
    QTest::newRow("escape with shift") << esc << ShiftState(ShiftKey::Shift) << false << false
                                       << WM_KEYDOWN << 0x00010000u << QList<int>{0x10};
    QTest::newRow("escape with ctrl, up") << esc << ShiftState(ShiftKey::Ctrl) << false << true
                                          << WM_KEYUP << 0xC0010000u << QList<int>{0x11};
    // Alt turns the kind into its system variant and sets bit 29, 0x20000000. On release that
    // joins the top two bits and makes 0xE0000000.
    QTest::newRow("escape with alt") << esc << ShiftState(ShiftKey::Alt) << false << false
                                     << WM_SYSKEYDOWN << 0x20010000u << QList<int>{0x12};
    QTest::newRow("escape with alt, up") << esc << ShiftState(ShiftKey::Alt) << false << true
                                         << WM_SYSKEYUP << 0xE0010000u << QList<int>{0x12};
    QTest::newRow("shift, ctrl and alt")
        << esc << (ShiftKey::Shift | ShiftKey::Ctrl | ShiftKey::Alt) << false << false
        << WM_SYSKEYDOWN << 0x20010000u << QList<int>{0x10, 0x11, 0x12};
    // Mouse buttons travel in the same shift set but show up only in the keyboard state; kind and
    // parameter are those of a plain Escape.
    QTest::newRow("mouse buttons")
        << esc << (ShiftKey::Left | ShiftKey::Right | ShiftKey::Middle) << false << false
        << WM_KEYDOWN << 0x00010000u << QList<int>{0x01, 0x02, 0x04};
    // The extended flag is bit 24: 0x01000000 plus scan code 0x53 shifted by 16 gives 0x01530000.
    QTest::newRow("extended delete")
        << quint16(0x2E) << none << true << false << WM_KEYDOWN << 0x01530000u << QList<int>{};
    QTest::newRow("extended delete, up")
        << quint16(0x2E) << none << true << true << WM_KEYUP << 0xC1530000u << QList<int>{};
    // All flags at once: 0xC0000000 for the release, 0x20000000 for Alt, 0x01000000 for extended
    // and 0x004D0000 for the scan code add up to 0xE14D0000.
    QTest::newRow("extended right arrow with alt, up")
        << quint16(0x27) << ShiftState(ShiftKey::Alt) << true << true << WM_SYSKEYUP << 0xE14D0000u
        << QList<int>{0x12};
    // A key with no scan code still yields a message; its parameter is simply zero.
    QTest::newRow("key without scan code")
        << quint16(0xFF) << none << false << false << WM_KEYDOWN << 0x00000000u << QList<int>{};
}

void tst_PostKey::keyMessage()
{
    QFETCH(quint16, key);
    QFETCH(ShiftState, shift);
    QFETCH(bool, extended);
    QFETCH(bool, keyUp);
    QFETCH(quint16, kind);
    QFETCH(quint32, parameter);
    QFETCH(QList<int>, pressed);

    // The two parts are checked on their own first, so a failure tells a wrong part from a wrong
    // assembly.
    QCOMPARE(keyMessageParameter(key, shift, extended, keyUp), parameter);
    QCOMPARE(keyboardStateFor(shift), stateWithPressed(pressed));
    const KeyMessage message = buildKeyMessage(key, shift, extended, keyUp);
    QCOMPARE(message.message, kind);
    QCOMPARE(message.key, key);
    QCOMPARE(message.parameter, parameter);
    QCOMPARE(message.keyboardState, stateWithPressed(pressed));
    QCOMPARE(message.isKeyUp(), keyUp);
    QCOMPARE(message.isKeyDown(), !keyUp);
}

void tst_PostKey::scanCode_data()
{
    QTest::addColumn<quint16>("key");
    QTest::addColumn<quint8>("scanCode");
    QTest::newRow("escape") << quint16(0x1B) << quint8(0x01);
    QTest::newRow("backspace") << quint16(0x08) << quint8(0x0E);
    QTest::newRow("enter") << quint16(0x0D) << quint8(0x1C);
    QTest::newRow("space") << quint16(0x20) << quint8(0x39);
    QTest::newRow("0") << quint16(0x30) << quint8(0x0B);
    QTest::newRow("1") << quint16(0x31) << quint8(0x02);
    QTest::newRow("A") << quint16(0x41) << quint8(0x1E);
    QTest::newRow("Z") << quint16(0x5A) << quint8(0x2C);
    QTest::newRow("F1") << quint16(0x70) << quint8(0x3B);
    QTest::newRow("F12") << quint16(0x7B) << quint8(0x58);
    QTest::newRow("right shift") << quint16(0xA1) << quint8(0x36);
    QTest::newRow("apostrophe") << quint16(0xDE) << quint8(0x28);
    // Zero means that a key has no scan code. The whole quint16 range must be accepted, so the
    // rows try the bottom, a gap and the very top.
    QTest::newRow("none below") << quint16(0x00) << quint8(0);
    QTest::newRow("none between") << quint16(0x6C) << quint8(0);
    QTest::newRow("none above") << quint16(0xFFFF) << quint8(0);
}

void tst_PostKey::scanCode()
{
    QFETCH(quint16, key);
    QFETCH(quint8, scanCode);
    QCOMPARE(virtualKeyToScanCode(key), scanCode);
}

void tst_PostKey::messageCrossesTheWireWhole()
{
    // Alt, a mouse button and the extended flag together leave no part of the message at a plain
    // default. The parameters come to 0x21010000 down and 0xE1010000 up, so a lost part would show
    // in the comparison.
    const KeyMessage down = buildKeyMessage(VK_ESCAPE, ShiftKey::Alt | ShiftKey::Left, true, false);
    const KeyMessage up = buildKeyMessage(VK_ESCAPE, ShiftKey::Alt | ShiftKey::Left, true, true);
    const QByteArray bytes = encodeKeyMessage(down) + encodeKeyMessage(up);
    QCOMPARE(bytes.size(), 2 * KeyMessageSize);
    QVERIFY(bytes.startsWith("QKEY"));

    // Byte by byte, as a slow connection may hand them over.
    KeyMessageReader reader;
    QList<KeyMessage> read;
    for (char byte : bytes) {
        reader.append(QByteArrayView(&byte, 1));
        // The reader has nothing to give until KeyMessageSize bytes have gathered, and an
        // incomplete message must not count as an error. The loop drains whatever is complete
        // after each byte.
        while (const auto message = reader.next())
            read.append(*message);
    }
    QVERIFY(!reader.hasError());
    QCOMPARE(read.size(), 2);
    QVERIFY(read.at(0) == down);
    QVERIFY(read.at(1) == up);
}

void tst_PostKey::readerDropsForeignBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray wrongTag = encodeKeyMessage(buildKeyMessage(VK_ESCAPE, {}, false, false));
    wrongTag[0] = 'X';
    // Byte 4 is the first after the four-byte tag and holds the low half of the kind, so changing
    // it alone turns 0x100 into 0x102 and leaves the rest valid.
    QByteArray character = encodeKeyMessage(buildKeyMessage(VK_ESCAPE, {}, false, false));
    character[4] = 0x02; // 0x102, a character message, is not a key press
    QTest::newRow("wrong tag") << wrongTag;
    QTest::newRow("not a key message") << character;
    QTest::newRow("text") << QByteArray(KeyMessageSize, 'a');
}

void tst_PostKey::readerDropsForeignBytes()
{
    QFETCH(QByteArray, bytes);
    KeyMessageReader reader;
    reader.append(bytes);
    // A valid message follows the foreign bytes to prove that the reader does not skip ahead and
    // pick up again: after an error it gives out nothing more.
    reader.append(encodeKeyMessage(buildKeyMessage(VK_ESCAPE, {}, false, false)));
    QVERIFY(!reader.next());
    QVERIFY(reader.hasError());
    QVERIFY(!reader.next());
}

void tst_PostKey::postsDownThenUp()
{
    InstanceServer server;
    // A false result means nobody answered at the name, and the server now listens there itself.
    QVERIFY(!server.findRunningOrListen(m_name));
    QVERIFY(server.isListening());
    // The spy is attached before the client connects, so no message can slip past it.
    QSignalSpy received(&server, &InstanceServer::keyMessageReceived);

    const std::unique_ptr<QLocalSocket> window = findRunningInstance(m_name);
    QVERIFY(window);
    QVERIFY(PostKeyToWindow(window.get(), VK_ESCAPE, {}, false, 10));

    // Server and client share this thread, so the server needs the event processing inside the
    // waiting macro to receive the messages.
    QTRY_COMPARE(received.size(), 2);
    QVERIFY(received.at(0).at(0).value<KeyMessage>() ==
            buildKeyMessage(VK_ESCAPE, {}, false, false));
    QVERIFY(received.at(1).at(0).value<KeyMessage>() ==
            buildKeyMessage(VK_ESCAPE, {}, false, true));
}

void tst_PostKey::postsNothingWhenInstanceIsGone_data()
{
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("accepted");
    // The second column matters only when the first is true.
    QTest::newRow("never found") << false << false;
    QTest::newRow("gone before taking the connection") << true << false;
    QTest::newRow("gone after taking the connection") << true << true;
}

void tst_PostKey::postsNothingWhenInstanceIsGone()
{
    QFETCH(bool, connect);
    QFETCH(bool, accepted);

    std::unique_ptr<QLocalSocket> window = std::make_unique<QLocalSocket>();
    if (connect) {
        auto server = std::make_unique<InstanceServer>();
        QVERIFY(!server->findRunningOrListen(m_name));
        QSignalSpy connected(server.get(), &InstanceServer::clientConnected);
        window = findRunningInstance(m_name);
        QVERIFY(window);
        // Waiting here lets the server take the connection. In the other row it is destroyed
        // without that wait.
        if (accepted)
            QTRY_COMPARE(connected.size(), 1);
        server.reset();
    }
    QVERIFY(!PostKeyToWindow(window.get(), VK_ESCAPE, {}, false, 10));
    // Bytes still queued in the socket would mean that the post reported failure but had left
    // something to send.
    QCOMPARE(window->bytesToWrite(), 0);
}

QTEST_GUILESS_MAIN(tst_PostKey)
#include "tst_postkey.moc"
