#pragma once

#include <QByteArray>
#include <QFlags>
#include <optional>

class QLocalSocket;

// A key press posted to the running instance of the program. The two messages
// of a press (down and up) carry what a window message would: the message
// kind, the virtual-key code, the 32-bit message parameter and the keyboard
// state of the modifiers held.

// Virtual-key codes used by the program.
inline constexpr quint16 VK_ESCAPE = 0x1B;

// Message kinds of a key press.
inline constexpr quint16 WM_KEYDOWN = 0x100;
inline constexpr quint16 WM_KEYUP = 0x101;
inline constexpr quint16 WM_SYSKEYDOWN = 0x104; // with alt held
inline constexpr quint16 WM_SYSKEYUP = 0x105;

// Entries of the keyboard state.
inline constexpr int KeyboardStateSize = 256;
inline constexpr quint8 KeyPressed = 0x80;
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12; // alt

// Modifier states held during a posted key press.
enum class ShiftKey : quint8 {
    Shift = 0x01,
    Alt = 0x02,
    Ctrl = 0x04,
    Left = 0x08,   // left mouse button
    Right = 0x10,  // right mouse button
    Middle = 0x20, // middle mouse button
};
Q_DECLARE_FLAGS(ShiftState, ShiftKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(ShiftState)

// Scan code of a virtual key on the US keyboard; 0 for a key without one.
quint8 virtualKeyToScanCode(quint16 key);

// The 32-bit message parameter: repeat count 0, the scan code in bits 16 to
// 23, bit 24 for an extended key, bit 29 with alt held, bits 30 and 31 on key-up.
quint32 keyMessageParameter(quint16 key, ShiftState shift, bool extended, bool keyUp);

// 256 entries, all 0 except 0x80 at the entries of the modifiers held.
QByteArray keyboardStateFor(ShiftState shift);

// WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP with alt held.
quint16 keyMessageKind(ShiftState shift, bool keyUp);

struct KeyMessage {
    quint16 message = 0;
    quint16 key = 0;
    quint32 parameter = 0;
    QByteArray keyboardState; // KeyboardStateSize bytes

    bool isKeyDown() const { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
    bool isKeyUp() const { return message == WM_KEYUP || message == WM_SYSKEYUP; }
    friend bool operator==(const KeyMessage&, const KeyMessage&) = default;
};

KeyMessage buildKeyMessage(quint16 key, ShiftState shift, bool extended, bool keyUp);

// The bytes of one message on the wire: the tag "QKEY", the message kind and
// key (16 bits each), the parameter (32 bits), all little-endian, then the
// keyboard state.
inline constexpr int KeyMessageSize = 4 + 2 + 2 + 4 + KeyboardStateSize;
QByteArray encodeKeyMessage(const KeyMessage& message);

// Collects the bytes a peer sends and hands out whole messages. Anything that
// is not a key message (wrong tag, unknown kind) is an error: the peer is not
// one of ours and its connection is to be dropped.
class KeyMessageReader final {
public:
    void append(QByteArrayView bytes) { m_buffer.append(bytes); }
    // The next whole message, or nullopt when none is complete or on error.
    std::optional<KeyMessage> next();
    bool hasError() const { return m_error; }

private:
    QByteArray m_buffer;
    bool m_error = false;
};

// Posts one key press, down and up with delayMs between them, to the instance
// at the other end of window (a connection from findRunningInstance). Nothing
// is sent when that instance is gone. True when both messages went out.
bool PostKeyToWindow(QLocalSocket* window, quint16 key, ShiftState shift, bool extended,
                     int delayMs);
