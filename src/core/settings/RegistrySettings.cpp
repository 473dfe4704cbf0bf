#include "settings/RegistrySettings.h"

#include "common/Cp1251.h"
#include "common/FileReason.h"
#include "common/RegularFile.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The registry copy's place. On Windows, QSettings keeps what an organisation
// alone names under "Software\Kestravon\OrganizationDefaults", so the key is named in
// full there; elsewhere the organisation names a file in the user's
// configuration folder.
class RegistryCopy final : public QSettings {
public:
    RegistryCopy()
#ifdef Q_OS_WIN
        : QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\") + registryCopyName(),
                    QSettings::NativeFormat)
#else
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, registryCopyName())
#endif
    {
    }
};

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
    return QFileInfo(settings.fileName()).isAbsolute();
#endif
}

// The file QSettings keeps the copy in, found without opening it: QSettings
// reads its file when made, and a named pipe there would block it for good.
// Empty where the copy is no file of its own.
QString copyFilePath()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return {};
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + registryCopyName() + QStringLiteral(".conf");
#endif
}

// Why a copy whose file is there is neither read nor written: no regular
// file (a folder, a named pipe), or far larger than a few settings (QSettings
// reads it whole). nullopt for a copy that may be read, or none.
std::optional<QString> copyFileProblem()
{
    const QString path = copyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    if (problemBeforeReading(path) == FileReason::NotRegularFile)
        return fileReasonText(FileReason::NotRegularFile);
    const FileState state = fileStateOf(path);
    if (state.size > MaxSettingsFileBytes)
        return QStringLiteral("то е %1, а копието на настройките може да бъде до %2")
            .arg(byteSizeText(state.size), byteSizeText(MaxSettingsFileBytes));
    return std::nullopt;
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
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
}

} // namespace

QString registryCopyName()
{
    const QString test = qEnvironmentVariable(TestRegistryNameVariable);
    const bool plainName =
        !test.isEmpty() && !test.contains(QLatin1Char('/')) && !test.contains(QLatin1Char('\\'));
    return plainName ? test : QStringLiteral("Kestravon");
}

RegistryRead ReadRegistrySettings(SettingsList& list, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return RegistryRead::Failed;
    };
    if (const std::optional<QString> problem = copyFileProblem())
        return fail(QStringLiteral("Копието на настройките „%1“ не може да бъде прочетено: %2")
                        .arg(copyFilePath(), *problem));
    const RegistryCopy settings;
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("Копието на настройките „%1“ не може да бъде прочетено.")
                        .arg(settings.fileName()));
    if (settings.allKeys().isEmpty())
        return RegistryRead::Missing;
    SettingsList values;
    // As many values as the last one the copy holds, seven at least.
    int count = SettingsLineCount;
    for (int i = SettingsLineCount; i < AllSettingsLineCount; ++i)
        if (settings.contains(valueName(i)))
            count = i + 1;
    for (int i = 0; i < count; ++i) {
        const QVariant value = settings.value(valueName(i));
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
    if (copyFileProblem())
        return false;
    {
        const RegistryCopy probe;
        if (isFileBacked(probe) && !prepareOwnerOnlyFile(probe.fileName()))
            return false;
    }
    RegistryCopy settings;
    if (settings.status() != QSettings::NoError)
        return false;
    for (int i = 0; i < list.size(); ++i)
        settings.setValue(valueName(i), Cp1251::toText(list.at(i)));
    for (int i = int(list.size()); i < AllSettingsLineCount; ++i)
        settings.remove(valueName(i));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void DeleteRegistrySettings()
{
    if (copyFileProblem())
        return; // nothing of ours to delete
    QString leftOver;
    {
        RegistryCopy settings;
        settings.clear();
        settings.sync();
        if (isFileBacked(settings))
            leftOver = settings.fileName();
    }
    // An emptied copy still leaves its file behind: remove it too.
    if (!leftOver.isEmpty() && QFileInfo(leftOver).isFile())
        QFile::remove(leftOver);
}

QString registrySettingsLocation()
{
    const QString path = copyFilePath();
    return path.isEmpty() ? RegistryCopy().fileName() : path;
}
