// The settings in force: their load at creation, the settings panel and its prompt.
#include "app/TForm1.h"

#include "settings/FileSuffix.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPassword.h"
#include "settings/SettingsStore.h"
#include "utils/Dialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>

namespace {

// The panel's widgets are the store of these settings while the program runs: dataFileName(), for
// one, reads the suffix straight from EfileSuffix. The TLS values have no widget here and are kept
// in members by loadSettings().
void showSettings(TForm1& form, const SettingsValues& v)
{
    form.EftpHost->setText(v.host);
    form.EftpUser->setText(v.user);
    form.EftpPass->setText(v.password);
    form.EftpDir->setText(v.directory);
    form.ChBftpPassMode->setChecked(v.passive);
    form.EfileSuffix->setText(v.suffix);
    form.Esection->setText(v.section);
}

// Leaves tls and fingerprint at their defaults; the caller has to fill them in.
SettingsValues settingsInForce(const TForm1& form)
{
    SettingsValues v;
    v.host = form.EftpHost->text();
    v.user = form.EftpUser->text();
    v.password = form.EftpPass->text();
    v.directory = form.EftpDir->text();
    v.passive = form.ChBftpPassMode->isChecked();
    v.suffix = form.EfileSuffix->text();
    v.section = form.Esection->text();
    return v;
}

} // namespace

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
    case SettingsLoad::Source::Registry: {
        // File and registry deliver the same kind of list, so both sources share this path. The
        // other two cases return before it and leave widgets and members untouched.
        const SettingsValues values = settingsFromList(load.lines);
        showSettings(*this, values);
        m_tlsEnabled = values.tls;
        m_tlsFingerprint = values.fingerprint;
        return;
    }
    }
}

void TForm1::BsetSaveClick()
{
    SettingsValues values = settingsInForce(*this);
    // Without these two lines a save from the panel would write default TLS values over the loaded
    // ones.
    values.tls = m_tlsEnabled;
    values.fingerprint = m_tlsFingerprint;
    values.directory = normalisedDirectory(values.directory);
    QString error;
    const std::optional<SettingsList> lines = settingsToList(values, &error);
    if (!lines) {
        m_dialogs.message(Dialogs::Kind::Plain, error);
        return;
    }
    // The field takes the normalised directory only once the whole set has converted; after a
    // failed conversion it still shows what was typed.
    EftpDir->setText(values.directory);
    // The file is written first. If that fails, the registry is not touched and the panel stays
    // open for another try.
    const FileResult written = writeSettingsFile(settingsFileName(), *lines);
    if (!written.ok) {
        m_dialogs.message(Dialogs::Kind::Error, written.error);
        return;
    }
    // A failed registry write is reported but does not keep the panel open, since the file already
    // holds the settings.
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

// Checks the suffix before it becomes part of a file name. BopenClick() and BsaveClick() both get
// their name here; on nullopt the user has already been told why, so they simply stop.
std::optional<QString> TForm1::checkedDataFileName()
{
    if (const std::optional<QString> problem = fileSuffixProblem(EfileSuffix->text())) {
        m_dialogs.message(Dialogs::Kind::Plain,
                          QStringLiteral("Файлът с данни не може да бъде отворен или записан: "
                                         "суфиксът на файла в настройките %1.\r\nПоправете го в "
                                         "настройките.")
                              .arg(*problem));
        return std::nullopt;
    }
    return dataFileName();
}
