#pragma once

#include "settings/RegistrySettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// CTest points XDG_CONFIG_HOME into the build tree for every test; the registry
// copy must live there, never in the real user's configuration.
inline bool registryCopyIsUnderTestConfig()
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return !config.isEmpty() && QFileInfo(registrySettingsLocation())
                                    .absoluteFilePath()
                                    .startsWith(QDir(config).absolutePath() + QLatin1Char('/'));
}

inline bool registryCopyExists()
{
    return QFileInfo::exists(registrySettingsLocation());
}

// Puts raw text where the registry copy lives, as if written by hand.
inline bool writeRegistryCopyText(const QByteArray& text)
{
    const QString path = registrySettingsLocation();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Removes whatever stands where the registry copy lives, a directory included.
inline void removeRegistryCopy()
{
    const QString path = registrySettingsLocation();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

inline bool hasOwnerOnlyRights(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions p = QFile::permissions(path);
    return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
}
