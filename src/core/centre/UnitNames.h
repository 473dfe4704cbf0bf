#pragma once

#include <QHash>
#include <QString>

// The names the centre gives its units, by suffix, kept in a small table of
// its own beside the units' files: "units.txt", UTF-8, one unit a line as
// "<suffix> = <name>"; the unit without a suffix is written "-". Blank lines
// and lines starting with '#' are skipped. The units' files are never touched.
class UnitNames final {
public:
    static QString fileName() { return QStringLiteral("units.txt"); }

    // Reads the table from the folder; a missing or unreadable table names no unit.
    static UnitNames readFrom(const QString& folder);
    static UnitNames parse(const QByteArray& text);

    void set(const QString& suffix, const QString& name) { m_names.insert(suffix, name); }
    // The name for a unit, or its suffix ("без суфикс" for none) when it has no name.
    QString labelOf(const QString& suffix) const;
    bool hasName(const QString& suffix) const { return m_names.contains(suffix); }

private:
    QHash<QString, QString> m_names;
};
