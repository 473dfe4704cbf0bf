#pragma once

#include "gui/FloatingPanel.h"
#include "settings/SettingsStore.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The settings panel ("PanelSetings"): the FTP connection, the file suffix
// and the section, with "Запази" and "Затвори"; below them the protected
// connection (TLS and the pinned fingerprint), and the repair term and the
// shift's length in hours. The children keep their
// component names as object names.
class SettingsPanel final : public FloatingPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPanel)
public:
    explicit SettingsPanel(QWidget* parent);

    // The values as the user left them; the fingerprint as typed.
    SettingsValues values() const;
    // Shows the values; a field that already shows its value is left alone,
    // caret and all.
    void setValues(const SettingsValues& values);

signals:
    // A control changed, by the user or by setValues().
    void valuesEdited(const SettingsValues& values);

private:
    QLineEdit* m_host = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_directory = nullptr;
    QCheckBox* m_passive = nullptr;
    QLineEdit* m_suffix = nullptr;
    QLineEdit* m_section = nullptr;
    QCheckBox* m_tls = nullptr;
    QLineEdit* m_fingerprint = nullptr;
    QSpinBox* m_repairTerm = nullptr; // "Срок за отстраняване (часове)"
    QSpinBox* m_shift = nullptr;      // the handover sheet's shift, in hours
    QString m_unreadableTls;          // shown by the half-ticked TLS box
};
