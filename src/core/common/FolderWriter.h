#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A file written into a folder so that nothing outside the folder is ever
// written, whatever another account that may change the folder does in it
// meanwhile. The folder is opened once, without following a link, and must be
// a folder of the user's own. The bytes go into a new temporary file made
// inside it through that handle (a new name, never an existing file, never
// through a link), are flushed to the disk, and the temporary takes the
// file's name by a rename inside the same folder: the name then holds the
// whole new file, and whatever was under it (a file, or a link put there) is
// replaced, never written through. Until then the file under the name stays
// as it was; a writer destroyed without commit() leaves no temporary behind.
//
// POSIX: open(O_DIRECTORY | O_NOFOLLOW), openat(O_CREAT | O_EXCL |
// O_NOFOLLOW), fsync, renameat. Windows: the folder held open without
// following a reparse point, CreateFileW(CREATE_NEW), FlushFileBuffers, and
// the rename through the file's own handle (see FolderWriter.cpp).
class FolderWriter final {
public:
    enum class FolderFault {
        None,
        Missing,    // no such folder
        Link,       // the folder is a symbolic link (or a junction)
        NotFolder,  // something else than a folder
        NotOwned,   // the folder belongs to another user
        Unreadable, // the system refused to open it (errorString() says why)
    };

    // What a folder to write in is, without opening anything in it.
    static FolderFault checkFolder(const QString& path);
    // Makes the folder, readable by its owner only, when missing (the folders
    // above it too, as they are wanted); then checks it as checkFolder() does.
    static FolderFault makeFolder(const QString& path);
    // "символна връзка"...: the fault in a few words, to follow "папката е".
    static QString folderFaultText(FolderFault fault);

    FolderWriter(const QString& folder, const QString& name);
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    // Opens the folder and makes the temporary file. False with the reason in
    // folderFault() and errorString().
    bool open();
    bool write(QByteArrayView bytes);
    // The modification time the file is given before it takes its name.
    void setModified(const QDateTime& time) { m_modified = time; }
    // True when what was written is, byte for byte, the regular file now
    // under the name.
    bool sameAsExisting();
    // Flushes the file and gives it the name. False, with the file under the
    // name as it was, when that cannot be done, and when the temporary's name
    // no longer holds the file written (another account replaced it).
    bool commit();
    // Removes the temporary file; the name keeps what it held.
    void discard();

    FolderFault folderFault() const { return m_folderFault; }
    QString errorString() const { return m_error; }
    // The temporary file's name inside the folder, once open.
    QString temporaryName() const { return m_temporaryName; }

private:
    void fail(int errorNumber);

    QString m_folder;
    QString m_name;
    QString m_temporaryName;
    QDateTime m_modified;
    FolderFault m_folderFault = FolderFault::None;
    QString m_error;
    qint64 m_written = 0;
    bool m_failed = false;
#ifdef Q_OS_WIN
    void* m_folderHandle = nullptr; // HANDLEs
    void* m_fileHandle = nullptr;
#else
    int m_folderFd = -1;
    int m_fd = -1;
#endif
};
