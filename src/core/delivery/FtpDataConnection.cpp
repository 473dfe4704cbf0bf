#include "delivery/FtpDataConnection.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#endif

FtpDataConnection::~FtpDataConnection()
{
    releaseHeld();
}

void FtpDataConnection::resetFlags()
{
    connected = ready = tlsStarted = false;
    ended = closedCleanly = broken = false;
}

void FtpDataConnection::keepDescriptor()
{
#ifndef Q_OS_WIN
    if (socket && socket->socketDescriptor() >= 0)
        m_held = ::dup(int(socket->socketDescriptor()));
#endif
}

void FtpDataConnection::holdUntilServerCloses()
{
#ifndef Q_OS_WIN
    if (m_held < 0 || m_heldNotifier)
        return;
    ::shutdown(m_held, SHUT_WR);
    m_heldNotifier = new QSocketNotifier(m_held, QSocketNotifier::Read, m_owner);
    QObject::connect(m_heldNotifier, &QSocketNotifier::activated, m_owner, [this] {
        char buffer[4096];
        const ssize_t got = ::read(m_held, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            releaseHeld();
    });
#endif
}

void FtpDataConnection::releaseHeld()
{
#ifndef Q_OS_WIN
    if (m_heldNotifier) {
        m_heldNotifier->setEnabled(false);
        m_heldNotifier->deleteLater(); // this may run in its own signal
        m_heldNotifier = nullptr;
    }
    if (m_held >= 0)
        ::close(m_held);
    m_held = -1;
#endif
}

void FtpDataConnection::disconnectFromOwner()
{
    if (socket)
        socket->disconnect(m_owner);
    if (listener)
        listener->disconnect(m_owner);
}

void FtpDataConnection::close()
{
    if (socket) {
        socket->disconnect(m_owner);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    if (listener) {
        listener->disconnect(m_owner);
        listener->close();
        listener->deleteLater();
        listener = nullptr;
    }
    releaseHeld();
}
