// The settings panel and its prompt.
#include "gui/TForm1.h"

#include "gui/Dialogs.h"
#include "gui/SettingsPanel.h"
#include "settings/SettingsPassword.h"

void TForm1::BsetSaveClick()
{
    const Workbench::SettingsStored stored = m_work->storeSettings(PanelSetings->values());
    PanelSetings->setValues(stored.shown); // the directory and the fingerprint as stored
    if (stored.notice)
        tell(*stored.notice);
    if (stored.closePanel)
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
