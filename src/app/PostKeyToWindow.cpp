/*
 * Turns a key press into two fixed-size messages, key down and key up, and writes them to a
 * connected local socket. On the sending side PostKeyToWindow builds each message from the key and
 * the modifiers held, encodes it and waits until the socket has taken its bytes. On the receiving
 * side KeyMessageReader gathers bytes in whatever pieces they arrive and decodes them at the same
 * offsets, so encodeKeyMessage and next() must change together.
 */
#include "app/PostKeyToWindow.h"

#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr char MessageTag[4] = {'Q', 'K', 'E', 'Y'};
constexpr int WriteTimeoutMs = 2000;

// Virtual key to scan code of the US keyboard layout.
// clang-format off
constexpr std::array<std::pair<quint16, quint8>, 101> UsScanCodes = {{
    {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38},
    {0x14, 0x3A}, {0x1B, 0x01}, {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51}, {0x23, 0x4F},
    {0x24, 0x47}, {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D}, {0x28, 0x50}, {0x2D, 0x52},
    {0x2E, 0x53},
    // digits 0 to 9
    {0x30, 0x0B}, {0x31, 0x02}, {0x32, 0x03}, {0x33, 0x04}, {0x34, 0x05}, {0x35, 0x06},
    {0x36, 0x07}, {0x37, 0x08}, {0x38, 0x09}, {0x39, 0x0A},
    // letters A to Z
    {0x41, 0x1E}, {0x42, 0x30}, {0x43, 0x2E}, {0x44, 0x20}, {0x45, 0x12}, {0x46, 0x21},
    {0x47, 0x22}, {0x48, 0x23}, {0x49, 0x17}, {0x4A, 0x24}, {0x4B, 0x25}, {0x4C, 0x26},
    {0x4D, 0x32}, {0x4E, 0x31}, {0x4F, 0x18}, {0x50, 0x19}, {0x51, 0x10}, {0x52, 0x13},
    {0x53, 0x1F}, {0x54, 0x14}, {0x55, 0x16}, {0x56, 0x2F}, {0x57, 0x11}, {0x58, 0x2D},
    {0x59, 0x15}, {0x5A, 0x2C},
    // numeric keypad 0 to 9, *, +, -, ., /
    {0x60, 0x52}, {0x61, 0x4F}, {0x62, 0x50}, {0x63, 0x51}, {0x64, 0x4B}, {0x65, 0x4C},
    {0x66, 0x4D}, {0x67, 0x47}, {0x68, 0x48}, {0x69, 0x49}, {0x6A, 0x37}, {0x6B, 0x4E},
    {0x6D, 0x4A}, {0x6E, 0x53}, {0x6F, 0x35},
    // F1 to F12
    {0x70, 0x3B}, {0x71, 0x3C}, {0x72, 0x3D}, {0x73, 0x3E}, {0x74, 0x3F}, {0x75, 0x40},
    {0x76, 0x41}, {0x77, 0x42}, {0x78, 0x43}, {0x79, 0x44}, {0x7A, 0x57}, {0x7B, 0x58},
    // num lock, scroll lock
    {0x90, 0x45}, {0x91, 0x46},
    // left and right shift, ctrl, alt
    {0xA0, 0x2A}, {0xA1, 0x36}, {0xA2, 0x1D}, {0xA3, 0x1D}, {0xA4, 0x38}, {0xA5, 0x38},
    // ; = , - . / `
    {0xBA, 0x27}, {0xBB, 0x0D}, {0xBC, 0x33}, {0xBD, 0x0C}, {0xBE, 0x34}, {0xBF, 0x35},
    {0xC0, 0x29},
    // [ \ ] '
    {0xDB, 0x1A}, {0xDC, 0x2B}, {0xDD, 0x1B}, {0xDE, 0x28},
}};
// clang-format on

static_assert(std::is_sorted(UsScanCodes.begin(), UsScanCodes.end()));

// Flags placed above the scan code, which fills bits 16 to 23 of the parameter.
constexpr quint32 ExtendedBit = 1u << 24;
constexpr quint32 AltBit = 1u << 29;
constexpr quint32 KeyUpBits = (1u << 30) | (1u << 31);

// The reader takes these four kinds and treats another value as a broken stream.
bool isKnownKind(quint16 message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP;
}

// The instance at the other end still answers: the connection is up and the
// peer has not closed it.
bool isInstanceAlive(QLocalSocket* window)
{
    if (!window || window->state() != QLocalSocket::ConnectedState)
        return false;
    window->waitForReadyRead(0); // notices a peer that has gone
    return window->state() == QLocalSocket::ConnectedState;
}

// write() may only queue the bytes, so the loop drains the queue before returning. The timeout
// applies to each wait, not to the whole message.
bool sendMessage(QLocalSocket* window, const KeyMessage& message)
{
    const QByteArray bytes = encodeKeyMessage(message);
    if (window->write(bytes) != bytes.size())
        return false;
    while (window->bytesToWrite() > 0) {
        if (!window->waitForBytesWritten(WriteTimeoutMs))
            return false;
    }
    return true;
}

} // namespace

// The binary search relies on the table being sorted by key, which the static_assert checks. It
// may stop at a larger key, so equality is tested: 0x0A lands on the entry for 0x0D and gives 0.
quint8 virtualKeyToScanCode(quint16 key)
{
    const auto it = std::lower_bound(UsScanCodes.begin(), UsScanCodes.end(), key,
                                     [](const auto& entry, quint16 k) { return entry.first < k; });
    return it != UsScanCodes.end() && it->first == key ? it->second : 0;
}

// For Escape (0x1B) the scan code 0x01 gives 0x00010000 on key down, and 0xC0010000 on key up
// without alt.
quint32 keyMessageParameter(quint16 key, ShiftState shift, bool extended, bool keyUp)
{
    quint32 parameter = quint32(virtualKeyToScanCode(key)) << 16;
    if (extended)
        parameter |= ExtendedBit;
    if (shift.testFlag(ShiftKey::Alt))
        parameter |= AltBit;
    if (keyUp)
        parameter |= KeyUpBits;
    return parameter;
}

// Mouse buttons go into the same table as the keys, each under its own virtual-key code.
QByteArray keyboardStateFor(ShiftState shift)
{
    QByteArray state(KeyboardStateSize, '\0');
    const auto press = [&state](int entry) { state[entry] = char(KeyPressed); };
    if (shift.testFlag(ShiftKey::Shift))
        press(VK_SHIFT);
    if (shift.testFlag(ShiftKey::Ctrl))
        press(VK_CONTROL);
    if (shift.testFlag(ShiftKey::Alt))
        press(VK_MENU);
    if (shift.testFlag(ShiftKey::Left))
        press(VK_LBUTTON);
    if (shift.testFlag(ShiftKey::Right))
        press(VK_RBUTTON);
    if (shift.testFlag(ShiftKey::Middle))
        press(VK_MBUTTON);
    return state;
}

// Alt alone decides between the two pairs; ctrl and shift leave the kind unchanged.
quint16 keyMessageKind(ShiftState shift, bool keyUp)
{
    if (shift.testFlag(ShiftKey::Alt))
        return keyUp ? WM_SYSKEYUP : WM_SYSKEYDOWN;
    return keyUp ? WM_KEYUP : WM_KEYDOWN;
}

KeyMessage buildKeyMessage(quint16 key, ShiftState shift, bool extended, bool keyUp)
{
    return {keyMessageKind(shift, keyUp), key, keyMessageParameter(key, shift, extended, keyUp),
            keyboardStateFor(shift)};
}

// Fixed offsets: tag at 0, kind at 4, key at 6, parameter at 8, keyboard state at 12, 268 bytes in
// all.
QByteArray encodeKeyMessage(const KeyMessage& message)
{
    QByteArray bytes(KeyMessageSize, '\0');
    char* p = bytes.data();
    std::copy(std::begin(MessageTag), std::end(MessageTag), p);
    qToLittleEndian<quint16>(message.message, p + 4);
    qToLittleEndian<quint16>(message.key, p + 6);
    qToLittleEndian<quint32>(message.parameter, p + 8);
    // Pads a short state with zeros and cuts a long one, so the copy fills the rest of the message
    // exactly and cannot run past it.
    const QByteArray state = message.keyboardState.leftJustified(KeyboardStateSize, '\0', true);
    std::copy(state.begin(), state.end(), p + 12);
    return bytes;
}

// Call it repeatedly after append() until it gives nullopt, as one append may complete several
// messages. A wrong tag is noticed only once 268 bytes have come in.
std::optional<KeyMessage> KeyMessageReader::next()
{
    if (m_error || m_buffer.size() < KeyMessageSize)
        return std::nullopt;
    const char* p = m_buffer.constData();
    KeyMessage message;
    message.message = qFromLittleEndian<quint16>(p + 4);
    message.key = qFromLittleEndian<quint16>(p + 6);
    message.parameter = qFromLittleEndian<quint32>(p + 8);
    if (!std::equal(std::begin(MessageTag), std::end(MessageTag), p) ||
        !isKnownKind(message.message)) {
        // The error is permanent: with no way to find the next message start, every later call
        // returns nullopt.
        m_error = true;
        m_buffer.clear();
        return std::nullopt;
    }
    message.keyboardState = m_buffer.mid(12, KeyboardStateSize);
    // Removes only the message just decoded and keeps the start of a following one. It must come
    // after the last read through p, which points into this buffer.
    m_buffer.remove(0, KeyMessageSize);
    return message;
}

// Blocks the calling thread for the delay and the socket waits. False can also mean that the key
// down went out but the key up did not.
bool PostKeyToWindow(QLocalSocket* window, quint16 key, ShiftState shift, bool extended,
                     int delayMs)
{
    if (!isInstanceAlive(window))
        return false;
    if (!sendMessage(window, buildKeyMessage(key, shift, extended, false)))
        return false;
    // A negative delay would become a huge unsigned number, so it is raised to 0 first.
    QThread::msleep(ulong(std::max(delayMs, 0)));
    if (!sendMessage(window, buildKeyMessage(key, shift, extended, true)))
        return false;
    return true;
}
