#pragma once

#include <QHash>
#include <QString>

// The names the centre gives its units, by suffix, kept in a small table of
// its own beside the units' files: "units.txt", UTF-8, one unit a line as
// "<suffix> = <name>"; the unit without a suffix is written "-". Blank lines
// and lines starting with '#' are skipped. The units' files are never touched.
//
// The table is outside input: it is read only when it is a regular file of at
// most a megabyte (never a pipe, a device or a link), and a name is cleaned as
// it is read, so that what the tree, the grid, the workbooks and the PDF get
// is plain text: a control or format character (a byte below 0x20, DEL, a
// direction mark) becomes a space, runs of spaces become one, and a name is
// cut to 80 characters without splitting one.
class UnitNames final {
public:
    static QString fileName() { return QStringLiteral("units.txt"); }
    static constexpr qint64 MaxTableBytes = 1 << 20;
    static constexpr qsizetype MaxNameLength = 80;

    // Reads the table from the folder. A missing table names no unit; one that
    // cannot be read names none either and says why in problem().
    static UnitNames readFrom(const QString& folder);
    static UnitNames parse(const QByteArray& text);
    // A unit's name as the table gives it, made plain text (see above).
    static QString cleanName(const QString& name);

    void set(const QString& suffix, const QString& name) { m_names.insert(suffix, name); }
    // The name for a unit, or its suffix ("без суфикс" for none) when it has no name.
    QString labelOf(const QString& suffix) const;
    bool hasName(const QString& suffix) const { return m_names.contains(suffix); }

    // Where the table is and why it was not read (Bulgarian); empty when it
    // was read or there is none.
    QString filePath() const { return m_filePath; }
    QString problem() const { return m_problem; }

private:
    QHash<QString, QString> m_names;
    QString m_filePath;
    QString m_problem;
};
