#pragma once

#include "settings/RegistrySettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// The copy the program keeps, opened as the program opens it.
inline QSettings registryCopySettings()
{
#ifdef Q_OS_WIN
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + registryCopyName(),
                     QSettings::NativeFormat);
#else
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, registryCopyName());
#endif
}

// Every test program keeps its copy under a name of its own
// (support/TestRegistryName.cpp), never the user's "Kestravon"; on Linux
// CTest also points XDG_CONFIG_HOME into the build tree for every test, and
// the copy must live there, never in the real user's configuration.
inline bool registryCopyIsUnderTestConfig()
{
    if (!registryCopyName().startsWith(QLatin1String("Kestravon-Test-")))
        return false;
#ifdef Q_OS_WIN
    return registrySettingsLocation().startsWith(
        QLatin1String("\\HKEY_CURRENT_USER\\Software\\Kestravon-Test-"), Qt::CaseInsensitive);
#else
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return !config.isEmpty() && QFileInfo(registrySettingsLocation())
                                    .absoluteFilePath()
                                    .startsWith(QDir(config).absolutePath() + QLatin1Char('/'));
#endif
}

inline bool registryCopyExists()
{
#ifdef Q_OS_WIN
    return !registryCopySettings().allKeys().isEmpty();
#else
    return QFileInfo::exists(registrySettingsLocation());
#endif
}

// Puts raw text where the registry copy lives, as if written by hand (on
// Windows, the values of that text, read as an INI file, into the key).
inline bool writeRegistryCopyText(const QByteArray& text)
{
#ifdef Q_OS_WIN
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("copy.ini"));
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    const QSettings source(ini, QSettings::IniFormat);
    QSettings copy = registryCopySettings();
    copy.clear();
    for (const QString& key : source.allKeys())
        copy.setValue(key, source.value(key));
    copy.sync();
    return copy.status() == QSettings::NoError;
#else
    const QString path = registrySettingsLocation();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
#endif
}

// Removes whatever stands where the registry copy lives, a directory included.
inline void removeRegistryCopy()
{
#ifdef Q_OS_WIN
    QSettings copy = registryCopySettings();
    copy.clear();
    copy.sync();
#else
    const QString path = registrySettingsLocation();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
#endif
}

inline bool hasOwnerOnlyRights(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions p = QFile::permissions(path);
    return (p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner) && !(p & others);
}
