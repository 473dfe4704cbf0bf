#pragma once

#include "delivery/FtpClient.h"

#include <QString>

// What the centre's fetch tells the user (Bulgarian), in the words of the
// upload's messages, from what the FTP client found.

// The connect failed: the upload's message, and the server's refusal with its
// code when it refused the connection or the login.
QString fetchConnectFailedText(const FtpClient& client);

// TYPE I or CWD failed: the step's message (the upload's), then the server's
// reply code, or that no reply came.
QString fetchStepFailedText(const QString& stepText, const FtpClient& client);

// The listing failed, and why.
QString listingFailedText(const FtpClient& client);

// Why one archive could not be downloaded into cacheFolder.
QString downloadFailedText(const FtpClient& client, const QString& cacheFolder);

// The cached copy's place holds something else than a file: nothing is
// downloaded there.
QString notAFileText(const QString& cacheFolder);

// The connection was lost and could not be made again.
QString reconnectFailedText();
