#pragma once

#include "delivery/FtpClient.h"

#include <QString>

// What the user is told when the connection to the server cannot be made or
// the settings cannot go to it: the words that the upload and the download
// share.

// Why a setting cannot be sent: a control character, or beyond the bound in bytes.
QString unsendableSettingText(const FtpClient::SettingFault& fault);

// The connect's message, with the reason when the protected connection failed.
QString connectFailedText(const FtpClient& client);
