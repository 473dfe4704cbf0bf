#pragma once

#include "common/FileReason.h"
#include "common/Outcome.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>

// What the system tells of a file without reading it: enough to see that it
// is still the same file holding the same bytes a moment later.
struct FileState {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the epoch
    quint64 device = 0;    // with inode: which file it is (0 where the system does not say)
    quint64 inode = 0;

    friend bool operator==(const FileState&, const FileState&) = default;
};

// The file at path now, links followed; a missing one gives exists false.
FileState fileStateOf(const QString& path);

// An open file as the system holds it now; exists false where it cannot say.
FileState stateOfOpenFile(const QFileDevice& file);

// Puts what was written to the file on the disk itself, so that a later
// rename shows only whole bytes under the new name.
bool syncToDisk(QFileDevice& file);

// A file opened for reading only when it is a regular file: a named pipe, a
// device or a folder is refused before anything could wait on it, also one
// put in the file's place between a look at the name and the opening.
class RegularFileReader final {
    Q_DISABLE_COPY_MOVE(RegularFileReader)
public:
    explicit RegularFileReader(const QString& path);
    ~RegularFileReader() = default;

    // Why the file is not open; nullopt when it is.
    std::optional<FileReason> problem() const { return m_problem; }
    // The words for the user when it is not.
    QString problemText() const;
    // The file as it was opened.
    const FileState& opened() const { return m_opened; }
    // The open file as it is now (another program may write it meanwhile).
    FileState now() const;
    // As QIODevice::read: the bytes read, 0 at the end, -1 on an error.
    qint64 read(char* data, qint64 maxSize);
    QString errorText() const { return fileErrorReason(m_file.errorString()); }

private:
    QFile m_file;
    FileState m_opened;
    std::optional<FileReason> m_problem;
    QString m_systemText;
};

// Reads an open file of at most maxBytes, `size` when it was opened, to its
// end through `read` (as QIODevice::read: the bytes read, 0 at the end, -1
// on an error). The bytes, of which more than maxBytes mean that the file
// grew past the bound while it was read (no more is read then); nullopt
// when a read failed.
std::optional<QByteArray> readToEndWithin(qint64 size, qint64 maxBytes,
                                          const std::function<qint64(char*, qint64)>& read);

// A small file read whole: its bytes, or why not.
struct SmallFileRead {
    ReadOutcome outcome = ReadOutcome::Failed;
    QByteArray bytes;
    QString reason;  // for Failed: the words for the user
    qint64 size = 0; // the file's size when it was too large
    bool tooLarge = false;
};

// Reads a regular file of at most maxBytes (also when it grows while read).
// A missing file gives Missing.
SmallFileRead readSmallRegularFile(const QString& path, qint64 maxBytes);

// "12 байта", "3 МБ", "1,5 МБ".
QString byteSizeText(qint64 bytes);
