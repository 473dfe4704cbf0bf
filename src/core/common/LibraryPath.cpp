#include "common/LibraryPath.h"

#include <QDir>
#include <QFile>

QByteArray libraryPath(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}
