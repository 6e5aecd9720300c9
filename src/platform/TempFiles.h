#pragma once

#include "Files.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace platform {

// The temporary folder as the environment names it: TMP, then TEMP, then TMPDIR, then /tmp.
// Returned as given (not checked); callers test that it is a folder.
QString tempFolder();

// Creates a new, empty file "<prefix>XXXX.tmp" in folder under a name nobody used (O_EXCL), and
// returns its full path; empty when no file could be created there.
QString createTempFile(const QString &folder, const QString &prefix);

// The folders a run has cleared of hidden files that killed runs left behind (see PendingFile).
// A run that writes many hidden files into one folder, as a split onto FAT writes every piece,
// looks for leftovers there once: looking again before each piece would list the folder once per
// piece, and the run would slow down with the square of its pieces. A run that goes on on another
// disk starts afresh, since a floppy drive's next disk is mounted at the same folder.
class SweptFolders {
public:
    // True the first time a run asks about folder, false after.
    bool firstTime(const QByteArray &folder);

private:
    QList<QByteArray> m_swept; // one for each folder the run wrote hidden files to
};

// A file being written that must not be seen under a final name before it is whole. It is built
// in the folder where it will stay, so that giving it its name costs no copy:
//
// - unnamed (O_TMPFILE) where the file system can: a kill or a power cut leaves nothing at all;
// - else (FAT, for one) under a short hidden name, renamed when done; only a crash or a kill can
//   leave that hidden file behind, never a short file under the final name, and the next run
//   that writes a hidden file into that folder removes it (a living run's is locked and stays):
//   every time without a SweptFolders, once per folder with the run's own.
//
// A file not committed is removed when the object goes, on every way out.
class PendingFile {
public:
    enum class Kind { Closed, Unnamed, Hidden, Named };

    PendingFile() = default;
    ~PendingFile() { discard(); }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Each returns false with errno set when it cannot; the object is then still closed. Paths
    // are taken as the system's bytes too: a link may lead where a QString cannot name.
    bool openUnnamed(const QString &folder) { return openUnnamed(QFile::encodeName(folder)); }
    bool openUnnamed(const QByteArray &folder);
    bool openHidden(const QString &folder, SweptFolders *swept = nullptr)
    {
        return openHidden(QFile::encodeName(folder), swept);
    }
    bool openHidden(const QByteArray &folder, SweptFolders *swept = nullptr);
    // Unnamed where the file system can, hidden otherwise.
    bool openIn(const QString &folder, SweptFolders *swept = nullptr)
    {
        return openIn(QFile::encodeName(folder), swept);
    }
    bool openIn(const QByteArray &folder, SweptFolders *swept = nullptr);
    // Takes over a file that already exists empty under a name of its own (a temporary file).
    bool openNamed(const QString &path);

    int fd() const { return m_file.fd(); }
    Kind kind() const { return m_kind; }
    QString path() const { return QFile::decodeName(m_path); } // empty while unnamed
    QString folder() const { return QFile::decodeName(m_folder); }
    QByteArray nativeFolder() const { return m_folder; }
    bool isOpen() const { return m_file.isOpen(); }

    // Gives the file finalPath if nothing is there yet (EEXIST otherwise). After success the file belongs to that name and is no longer removed.
    bool commitAs(const QString &finalPath) { return commitAs(QFile::encodeName(finalPath)); }
    bool commitAs(const QByteArray &finalPath);
    // Gives an unnamed file a short hidden name in folder (on its own file system), so that it
    // can be renamed over an existing file there (a link cannot replace anything). Files that
    // have a name already keep it.
    bool nameHidden(const QString &folder) { return nameHidden(QFile::encodeName(folder)); }
    bool nameHidden(const QByteArray &folder);
    // Renames a named file over finalPath, replacing what is there.
    bool commitOver(const QString &finalPath) { return commitOver(QFile::encodeName(finalPath)); }
    bool commitOver(const QByteArray &finalPath);

    // Closes the descriptor; false (with errno) when the system reports a delayed write error.
    bool close();
    // Closes and removes whatever was not committed.
    void discard();

private:
    bool adopt(int fd, Kind kind, const QByteArray &folder, const QByteArray &path);

    FileDescriptor m_file;
    Kind m_kind = Kind::Closed;
    QByteArray m_folder;
    QByteArray m_path;
    bool m_owned = false; // m_path is ours to remove
};

} // namespace platform
