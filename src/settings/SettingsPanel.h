#pragma once

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;

// The children of the settings panel, placed as the panel's layout says.
struct SettingsPanelWidgets {
    QGroupBox* GBftp = nullptr;
    QLineEdit* EftpHost = nullptr;
    QLineEdit* EftpUser = nullptr;
    QLineEdit* EftpPass = nullptr;
    QLineEdit* EftpDir = nullptr;
    QCheckBox* ChBftpPassMode = nullptr;
    QLineEdit* EfileSuffix = nullptr;
    QLineEdit* Esection = nullptr;
    QPushButton* BsetSave = nullptr;
    QPushButton* BsetCancel = nullptr;
};

SettingsPanelWidgets buildSettingsPanel(QWidget* panel);
