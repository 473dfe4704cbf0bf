// Writes a large year file or settings file and says when it starts, so that a
// test can kill it in the middle of the write.
//
//   crash_writer year|settings <path> <megabytes>
#include "records/YearFile.h"
#include "settings/SettingsFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    const bool settings = std::strcmp(argv[1], "settings") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int megabytes = std::atoi(argv[3]);
    QList<QByteArray> lines;
    const QByteArray line(1024 - 2, 'n');
    if (settings) {
        for (int i = 0; i < 7; ++i)
            lines.append(QByteArray(megabytes * 1024 * 1024 / 7, 'n'));
    } else {
        for (int i = 0; i < megabytes * 1024; ++i)
            lines.append(line);
    }
    std::puts("writing");
    std::fflush(stdout);
    const Outcome result =
        settings ? writeSettingsFile(path, SettingsList(lines)) : writeYearFile(path, lines);
    return result.ok() ? 0 : 1;
}
