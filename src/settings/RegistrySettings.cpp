/*
 * Keeps a copy of the settings lines in the user's native QSettings store, each line a text value
 * named by its index. Lines are Windows-1251 bytes outside the store and are converted on the way
 * in and out. Reading, writing, deleting and locating open the store under the same
 * organisation(), so changing that name would lose sight of existing copies.
 */
#include "settings/RegistrySettings.h"

#include "utils/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

QString organisation()
{
    return QStringLiteral("Kestravon");
}

QString valueName(int index)
{
    return QString::number(index);
}

bool isFileBacked(const QSettings& settings)
{
#ifdef Q_OS_WIN
    Q_UNUSED(settings);
    return false;
#else
    // A store kept in a file reports an absolute path; any other has no file to restrict or
    // remove.
    return QFileInfo(settings.fileName()).isAbsolute();
#endif
}

// The copy holds an FTP password, scrambled only: give the file owner-only
// rights before anything is written to it (QSettings keeps them when it
// replaces the file).
bool prepareOwnerOnlyFile(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (file.exists())
        return file.setPermissions(ownerOnly);
    // Created with its final rights, so it never exists with wider ones; NewOnly fails if a file
    // has appeared since the check.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
}

} // namespace

RegistryRead ReadRegistrySettings(SettingsList& list, QString* error)
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation());
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return RegistryRead::Failed;
    };
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("Копието на настройките „%1“ не може да бъде прочетено.")
                        .arg(settings.fileName()));
    if (settings.allKeys().isEmpty())
        return RegistryRead::Missing;
    // Gathered apart, so a failure partway leaves the caller's list untouched; success appends to
    // what it already holds.
    SettingsList values;
    for (int i = 0; i < SettingsLineCount; ++i) {
        const QVariant value = settings.value(valueName(i));
        // An absent value is allowed and goes on as an empty text; only a present value of another
        // type fails.
        if (value.isValid() && value.typeId() != QMetaType::QString)
            return fail(QStringLiteral("Стойността „%1“ в копието на настройките „%2“ не е текст.")
                            .arg(valueName(i), settings.fileName()));
        const std::optional<QByteArray> line = Cp1251::fromText(value.toString());
        if (!line)
            return fail(QStringLiteral("Стойността „%1“ в копието на настройките „%2“ съдържа "
                                       "знак извън кодовата таблица Windows-1251.")
                            .arg(valueName(i), settings.fileName()));
        values.append(*line);
    }
    list.append(values);
    return RegistryRead::Read;
}

bool WriteRegistrySettings(const SettingsList& list)
{
    {
        // The probe serves to find the path, so that the rights are set before the store below
        // writes any value.
        const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, organisation());
        if (isFileBacked(probe) && !prepareOwnerOnlyFile(probe.fileName()))
            return false;
    }
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation());
    if (settings.status() != QSettings::NoError)
        return false;
    for (int i = 0; i < list.size(); ++i)
        settings.setValue(valueName(i), Cp1251::toText(list.at(i)));
    // setValue may only cache the change, so a failed write shows in status() after this call.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void DeleteRegistrySettings()
{
    QString leftOver;
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation());
        settings.clear();
        settings.sync();
        // Only the path is noted here; the file is removed once settings is gone and can no longer
        // write to it.
        if (isFileBacked(settings))
            leftOver = settings.fileName();
    }
    // An emptied copy still leaves its file behind: remove it too.
    if (!leftOver.isEmpty() && QFileInfo(leftOver).isFile())
        QFile::remove(leftOver);
}

QString registrySettingsLocation()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation()).fileName();
}

bool isCleanupSwitch(const QStringList& arguments)
{
    // Only the first argument counts, so the list must come without the program's name in front.
    return !arguments.isEmpty() &&
           (arguments.first() == QLatin1String("-u") || arguments.first() == QLatin1String("u"));
}
