#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Makes a fresh temporary directory the working directory for one test case
// and returns to the previous one afterwards.
class TestDir {
public:
    TestDir() : m_previous(QDir::currentPath())
    {
        QVERIFY2(m_dir.isValid(), "no temporary directory");
        QDir::setCurrent(m_dir.path());
    }
    ~TestDir() { QDir::setCurrent(m_previous); }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

inline QByteArray readAllBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeAllBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A settings file of seven empty lines, so that a window made in the working
// directory starts without the missing-settings warning.
inline bool writeEmptySettings()
{
    return writeAllBytes(QStringLiteral("Quendar.ini"), QByteArray("\r\n").repeated(7));
}
