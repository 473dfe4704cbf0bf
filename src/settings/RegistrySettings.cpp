#include "settings/RegistrySettings.h"

#include <QSettings>


bool ReadRegistrySettings(QStringList& list)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestravon"));
    if (settings.allKeys().isEmpty())
        return false;
    for (int i = 0; i < 7; ++i)
        list.append(settings.value(QString::number(i)).toString());
    return true;
}

bool WriteRegistrySettings(const QStringList& list)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestravon"));
    for (int i = 0; i < list.size(); ++i)
        settings.setValue(QString::number(i), list.at(i));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void DeleteRegistrySettings()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kestravon"));
    settings.clear();
    settings.sync();
}

bool isCleanupSwitch(const QStringList& arguments)
{
    return !arguments.isEmpty() &&
           (arguments.first() == QLatin1String("-u") || arguments.first() == QLatin1String("u"));
}
