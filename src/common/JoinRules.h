#pragma once

#include "ChecksumFile.h"
#include "SplitRequest.h"
#include "StreamChecksums.h"
#include "platform/Files.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>

// The rules that keep a join right, for the window and the terminal alike.
//
// A checksum file in use (named by the user, or NAME.sha256 beside the first piece) is the whole
// truth about the join: every file joined must be listed in it, in its order, and every file it
// lists must be joined; the last line of a split's own list, the whole source, is checked over
// all the bytes joined. Anything else is refused before the target is touched, naming the first
// file that breaks the rule, since a join that checks only what happens to match says "checked"
// about a wrong file. Names in the list are paths as written, relative to the list's folder.

// The longest line a checksum file can hold: a marked, escaped name as long as a path may be,
// in the tag form, which is the longer one.
constexpr qint64 MaxChecksumLineBytes = 16 + 64 + 2 * 4096;
// A split lists at most MaxPieces pieces and the source; nothing longer can be a list we wrote
// or one we could check a join against.
constexpr qint64 MaxChecksumEntries = MaxPieces + 1;
constexpr qint64 MaxChecksumFileBytes = MaxChecksumEntries * MaxChecksumLineBytes;

// Reads a checksum file as "sha256sum -c" does, in either form it writes ("HEX  NAME" and the
// tag form "SHA256 (NAME) = HEX"), with its escapes. Blank lines and "#" comments are skipped;
// any other line that is no SHA-256 line refuses the file (naming the line), as does a list
// without a single entry. Something other than a regular file, or a file larger than any list
// can be, is refused before a byte of it is read, and nothing waits on a FIFO.
// lines, when given: the line of each entry in the file, for messages.
platform::Failure loadChecksumFile(const QString &path, QList<ChecksumEntry> *entries, QList<int> *lines = nullptr);

// NAME.sha256 beside firstFile when firstFile is a piece (NAME.000, NAME.001, ...) and
// something has that name; empty otherwise.
QString checksumFileBeside(const QString &firstFile);

// Where each entry of the list is: its name as written, from the list's folder.
QString checksumEntryPath(const QString &checksumFile, const QString &name);

// What a join joins and what it checks the bytes against.
struct JoinCheck {
    QStringList files;       // in the order they are joined
    bool discovered = false; // files were found from a lone NAME.000
    QString checksumFile;    // empty when no checksum file is in use
    QList<ChecksumEntry> entries;
    QList<int> entryLines; // the line of each entry in the file, for messages
    // Filled by checkJoinAgainstChecksums: a digest per file, and the whole source's line.
    QStringList expected;
    ChecksumEntry whole; // empty when the list has no line for the whole source
    // A list in use that checks the pieces one by one but not the whole: one that lost its last
    // line, or a list of any files. Every file matched, yet nothing shows that none is missing.
    bool checksPiecesOnly() const { return !checksumFile.isEmpty() && whole.first.isEmpty(); }
};

// The first step of a join: the checksum file in use (namedChecksumFile, or NAME.sha256 beside
// the first file), read; with discover, a lone NAME.000 stands for its whole split: every piece
// its folder holds up to the first missing number, refused when a higher number follows the gap,
// and then held to the checksum file as if each had been named.
platform::Failure findJoinFiles(const QStringList &given, const QString &namedChecksumFile, bool discover,
                                JoinCheck *check);

// How many files a list names to be joined: all its entries but a split's line for the whole.
int listedFileCount(const QList<ChecksumEntry> &entries);

// The second step, once every file is known to be one: the files against the checksum file's
// entries, as the rules above say. Nothing to do without a checksum file.
platform::Failure checkJoinAgainstChecksums(JoinCheck *check);

// Follows a join's copy and sums it; the first file (or the whole) whose sum differs from the
// list, or could not be made, calls onMismatch on the copying thread, once, which should stop the join before the target
// is replaced.
class JoinVerifier {
public:
    JoinVerifier(const JoinCheck &check, const QList<qint64> &sizes);
    // Across removable disks the pieces come one by one, every one pieceSize bytes but the last,
    // and the list may turn up only beside the last of them: check holds the list in use from
    // the start, if there is one, and its files are not used.
    JoinVerifier(const JoinCheck &check, qint64 pieceSize);

    // Across disks, on the copying thread. piece is about to be copied: a list in use must name
    // it next, else it is refused before a byte of it is joined.
    platform::Failure takePiece(const QString &piece);
    // The list found beside the pieces on the disk now in the drive: every piece so far is held
    // to it at once, the later ones as they come.
    platform::Failure takeList(const QString &checksumFile);
    // The pieces the list in use names; -1 without a list.
    int listedPieces() const { return m_check.checksumFile.isEmpty() ? -1 : int(m_check.expected.size()); }
    // Once the last piece is copied: its sum, and the whole's.
    void finishPieces();

    platform::CopyObserver *observer() { return &m_sums; }
    std::function<void()> onMismatch;

    bool failed() const { return m_badFile >= 0; }
    const JoinCheck &check() const { return m_check; }
    // The error to show once the worker is done: which file, against which line.
    platform::Failure mismatch() const;

private:
    void useList();
    void markBad(int bad);

    JoinCheck m_check;
    StreamChecksums m_sums;
    std::atomic<int> m_badFile{-1}; // an index into the files; the files' count for the whole
};

// A split must not leave pieces of an earlier, larger split of the same name behind its own:
// joined from NAME.000 they would be added to this split's file. The first such piece (the
// lowest number from pieceCount on) in folder, or empty when there is none. Nor may it leave the
// checksum file of an earlier split beside pieces it does not list, unless this split rewrites it.
QString leftoverPieceIn(const QString &folder, const QString &sourceFile, qint64 pieceCount);
platform::Failure checkNoLeftoverPieces(const QString &folder, const QString &sourceFile, qint64 pieceCount,
                                        bool writesChecksum);

// A source named like a piece (x.003, x.1000) cannot be split: its pieces are x.000, x.001, …,
// and the source's name falls among them, so its line in the checksum file, and the file the
// batch file rebuilds beside the pieces, would be taken for a piece by every join from x.000.
platform::Failure checkSourceNameIsNoPiece(const QString &sourceFile);

// Two outputs of one run must not take one name: the second would replace the first.
bool isSameOutput(const QString &a, const QString &b);

// Where a split of sourceFile into folder writes its checksum file: NAME.sha256.
QString checksumPathIn(const QString &folder, const QString &sourceFile);

// Writes the checksum file of a completed split beside its pieces: every piece, then the whole
// source under its own name; forced to the medium first on a removable disk, like the pieces.
// Refused when that name is the source or one of the pieces.
platform::Failure writeSplitChecksums(StreamChecksums &sums, const QString &sourceFile, const QString &destFolder,
                                      const QStringList &pieceNames, bool removable);
