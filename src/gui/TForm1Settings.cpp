// The settings in force: their load at creation, the settings panel and its prompt.
#include "gui/TForm1.h"

#include "gui/Dialogs.h"
#include "gui/SettingsPanel.h"
#include "records/YearFile.h"
#include "settings/CertificatePin.h"
#include "settings/FileSuffix.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPassword.h"
#include "settings/SettingsStore.h"

#include <QSpinBox>

void TForm1::loadSettings()
{
    const SettingsLoad load = loadStoredSettings(settingsFileName());
    switch (load.source) {
    case SettingsLoad::Source::Failed:
        m_dialogs.message(Dialogs::Kind::Error, load.error);
        return;
    case SettingsLoad::Source::None:
        m_dialogs.message(Dialogs::Kind::Warning,
                          QStringLiteral("Програмата не е настроена за работа.\r\nМоля извършете "
                                         "нужните настройки."));
        return;
    case SettingsLoad::Source::File:
    case SettingsLoad::Source::Registry:
        PanelSetings->setValues(settingsFromList(load.lines));
        return;
    }
}

void TForm1::BsetSaveClick()
{
    SettingsValues values = PanelSetings->values();
    values.directory = normalisedDirectory(values.directory);
    QString error;
    const std::optional<SettingsList> lines = settingsToList(values, &error);
    if (!lines) {
        m_dialogs.message(Dialogs::Kind::Plain, error);
        return;
    }
    values.fingerprint = normalisedFingerprint(values.fingerprint).value_or(QString());
    PanelSetings->setValues(values); // the directory and the fingerprint as stored
    const FileResult written = writeSettingsFile(settingsFileName(), *lines);
    if (!written.ok) {
        m_dialogs.message(Dialogs::Kind::Error, written.error);
        return;
    }
    if (!WriteRegistrySettings(*lines))
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Грешка при записването на настройките."));
    PanelSetings->hide();
}

void TForm1::BsetCancelClick()
{
    PanelSetings->hide();
}

void TForm1::ImageSetClick()
{
    const std::optional<QString> value = m_dialogs.password(QStringLiteral("Парола за настройките"),
                                                            QStringLiteral("Въведи парола:"));
    if (value && isSettingsPassword(*value))
        PanelSetings->show();
}

std::optional<QString> TForm1::checkedDataFileName()
{
    const QString suffix = PanelSetings->values().suffix;
    if (const std::optional<QString> problem = fileSuffixProblem(suffix)) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Файлът с данни не може да бъде отворен или записан: "
                                         "суфиксът на файла в настройките %1.\r\nПоправете го в "
                                         "настройките.")
                              .arg(*problem));
        return std::nullopt;
    }
    return yearFileName(SEyear->value(), suffix);
}
