#include "JoinRules.h"

#include "BatchFile.h"
#include "ChecksumFile.h"
#include "FileNames.h"
#include "PieceOrder.h"
#include "Texts.h"
#include "platform/Files.h"
#include "platform/LineReader.h"
#include "platform/Paths.h"

#include <cerrno>

namespace {

// The lines of the list the join reads; the line number of each entry, for messages.
platform::Failure loadEntries(const QString &path, QList<ChecksumEntry> *entries, QList<int> *lines)
{
    entries->clear();
    lines->clear();
    // A FIFO or a device must not hold the program, nor must a huge file be read to find out
    // that it is no list: the kind and the size decide before the first byte.
    errno = 0;
    platform::FileDescriptor fd = platform::openForReadingNoWait(path);
    platform::FileStatus st;
    if (!fd.isOpen() || !platform::statusOf(fd, &st))
        return platform::Failure{texts::ChecksumUnreadable, path, errno ? errno : EIO};
    if (!st.isRegular)
        return platform::Failure{texts::ChecksumUnreadable, path, st.isFolder ? EISDIR : 0, texts::NotARegularFile};
    if (st.size > MaxChecksumFileBytes)
        return platform::Failure{texts::ChecksumUnreadable, path, 0,
                                 texts::ChecksumFileTooLarge.arg(MaxChecksumFileBytes)};
    platform::LineReader file(fd);
    if (!file.isOpen())
        return platform::Failure{texts::ChecksumUnreadable, path, errno ? errno : EIO};

    qint64 total = 0;
    for (int number = 1; !file.atEnd(); ++number) {
        QByteArray line = file.readLine(MaxChecksumLineBytes + 2);
        total += line.size();
        // A file that grows while it is read is held to the same bound.
        if (line.size() > MaxChecksumLineBytes || total > MaxChecksumFileBytes
            || (!line.endsWith('\n') && !file.atEnd()))
            return platform::Failure{texts::ChecksumFileBad, path, 0, texts::ChecksumLineTooLong.arg(number)};
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        ChecksumEntry entry;
        if (!parseChecksumLine(line, &entry))
            return platform::Failure{texts::ChecksumFileBad, path, 0, texts::ChecksumBadLine.arg(number)};
        if (entries->size() == MaxChecksumEntries)
            return platform::Failure{texts::ChecksumFileBad, path, 0,
                                     texts::ChecksumTooManyEntries.arg(MaxChecksumEntries)};
        entries->append(entry);
        lines->append(number);
    }
    if (file.failed())
        return platform::Failure{texts::ChecksumUnreadable, path, EIO};
    if (entries->isEmpty())
        return platform::Failure{texts::ChecksumFileBad, path, 0, texts::ChecksumNoEntries};
    return {};
}

// Whether name is the piece after previous: NAME.k and NAME.k+1 in the same folder.
bool isNextPiece(const QString &previous, const QString &name)
{
    QString stem;
    QString previousStem;
    qint64 number = 0;
    qint64 previousNumber = 0;
    return parsePieceName(previous, &previousStem, &previousNumber) && parsePieceName(name, &stem, &number)
        && stem == previousStem && number == previousNumber + 1;
}

// How many entries from the first are the pieces of one split in order: NAME.000, NAME.001, ...
int leadingPieces(const QList<ChecksumEntry> &entries)
{
    QString stem;
    qint64 number = -1;
    if (entries.isEmpty() || !parsePieceName(entries.first().second, &stem, &number) || number != 0)
        return 0;
    int count = 1;
    while (count < entries.size() && isNextPiece(entries.at(count - 1).second, entries.at(count).second))
        ++count;
    return count;
}

// The list a split writes ends with the whole source under its own name after its pieces, all
// of them bare names; a line that merely continues the pieces is a piece (a missing last one is
// then refused as such). A list of any files, made by hand with folders in the names, has none.
bool hasWholeLine(const QList<ChecksumEntry> &entries)
{
    for (const ChecksumEntry &entry : entries)
        if (entry.second.contains(QLatin1Char('/')))
            return false;
    return entries.size() >= 2 && leadingPieces(entries) == entries.size() - 1;
}

int lineOf(const JoinCheck &check, int entry)
{
    return entry < check.entryLines.size() ? check.entryLines.at(entry) : entry + 1;
}

} // namespace

platform::Failure loadChecksumFile(const QString &path, QList<ChecksumEntry> *entries, QList<int> *lines)
{
    QList<int> ignored;
    return loadEntries(path, entries, lines ? lines : &ignored);
}

QString checksumFileBeside(const QString &firstFile)
{
    QString stem;
    qint64 number = 0;
    if (!parsePieceName(firstFile, &stem, &number))
        return {};
    const QString path = stem + QStringLiteral(".sha256");
    platform::FileStatus st;
    // Whatever has the name is in use: a FIFO or a broken link there is refused, not passed by.
    return platform::linkStatusOf(path, &st) ? path : QString();
}

QString checksumEntryPath(const QString &checksumFile, const QString &name)
{
    if (platform::isAbsolutePath(name))
        return name;
    const QString folder = platform::folderPart(checksumFile);
    // A list in the current folder names its files as they are written in it.
    return folder == QStringLiteral(".") ? name : platform::joinPath(folder, name);
}

platform::Failure findJoinFiles(const QStringList &given, const QString &namedChecksumFile, bool discover,
                                JoinCheck *check)
{
    *check = JoinCheck{};
    check->files = given;
    check->checksumFile =
        namedChecksumFile.isEmpty() && !given.isEmpty() ? checksumFileBeside(given.first()) : namedChecksumFile;
    if (!check->checksumFile.isEmpty()) {
        const platform::Failure refusal = loadEntries(check->checksumFile, &check->entries, &check->entryLines);
        if (refusal.failed())
            return refusal;
    }

    QString stem;
    qint64 number = -1;
    if (!discover || given.size() != 1 || !parsePieceName(given.first(), &stem, &number) || number != 0)
        return {};
    // The pieces are what the folder holds, list or not: a list that lost its tail must not end
    // the join early. checkJoinAgainstChecksums then holds them to it, so a piece the list does
    // not name is refused by its name rather than left out of the file unseen.
    QString gap;
    QString after;
    const QStringList found = findSplitPieces(given.first(), &gap, &after);
    if (!gap.isEmpty())
        return platform::Failure{texts::PieceMissing, gap, 0, texts::PieceAfterGap.arg(after)};
    if (!found.isEmpty()) {
        check->files = found;
        check->discovered = true;
    }
    return {};
}

int listedFileCount(const QList<ChecksumEntry> &entries)
{
    return int(entries.size()) - (hasWholeLine(entries) ? 1 : 0);
}

platform::Failure checkJoinAgainstChecksums(JoinCheck *check)
{
    if (check->checksumFile.isEmpty())
        return {};
    const QList<ChecksumEntry> &entries = check->entries;
    const int listed = int(entries.size()) - (hasWholeLine(entries) ? 1 : 0);
    const QStringList &files = check->files;
    const QString where = texts::ChecksumFileIs.arg(check->checksumFile);
    for (int i = 0; i < files.size(); ++i) {
        if (i == listed)
            return platform::Failure{texts::ChecksumNotListed, files.at(i), 0, where};
        const QString listedPath = checksumEntryPath(check->checksumFile, entries.at(i).second);
        // The same name is the same file, and was just found to be one; only names that differ need
        // a look at both, which for 32767 pieces would cost more than the rest of the checks.
        if (files.at(i) != listedPath && !platform::isSameFile(files.at(i), listedPath))
            return platform::Failure{
                texts::ChecksumOtherFile, files.at(i), 0,
                texts::ChecksumLineNames.arg(check->checksumFile).arg(lineOf(*check, i)).arg(listedPath)};
    }
    if (files.size() < listed) {
        const QString leftOut = checksumEntryPath(check->checksumFile, entries.at(int(files.size())).second);
        // Pieces found from NAME.000 end where the folder's end: the next one listed is not there.
        platform::FileStatus status;
        errno = 0;
        if (check->discovered && !platform::linkStatusOf(leftOut, &status))
            return platform::Failure{texts::JoinFileMissing, leftOut, errno ? errno : ENOENT, where};
        return platform::Failure{texts::ChecksumFileLeftOut,
                                 checksumEntryPath(check->checksumFile, entries.at(int(files.size())).second), 0,
                                 where};
    }
    check->expected.clear();
    for (int i = 0; i < listed; ++i)
        check->expected << entries.at(i).first;
    check->whole = listed < entries.size() ? entries.last() : ChecksumEntry();
    return {};
}

JoinVerifier::JoinVerifier(const JoinCheck &check, const QList<qint64> &sizes) : m_check(check), m_sums(sizes)
{
    const int last = int(sizes.size()) - 1;
    // On the copying thread, file by file, in order.
    m_sums.onFileDone = [this, last](int index, const QString &digest) {
        if (m_badFile >= 0)
            return;
        int bad = -1;
        if (index < m_check.expected.size() && m_check.expected.at(index) != digest)
            bad = index;
        else if (index == last && !m_check.whole.first.isEmpty() && m_sums.wholeDigest() != m_check.whole.first)
            bad = int(m_check.files.size());
        if (bad < 0)
            return;
        m_badFile = bad;
        if (onMismatch)
            onMismatch();
    };
}

platform::Failure JoinVerifier::mismatch() const
{
    const int bad = m_badFile;
    if (bad < 0)
        return {};
    const bool whole = bad >= m_check.files.size();
    const QString file = whole ? checksumEntryPath(m_check.checksumFile, m_check.whole.second) : m_check.files.at(bad);
    // The worker is done: its digests are ours to read. An empty one is a sum the library could
    // not make, which says nothing about the file.
    if ((whole ? m_sums.wholeDigest() : m_sums.fileDigests().value(bad)).isEmpty())
        return platform::Failure{texts::ChecksumNotChecked, file, 0, texts::Sha256Failed};
    if (whole)
        return platform::Failure{
            texts::ChecksumMismatch, file, 0,
            texts::ChecksumWholeLine.arg(m_check.checksumFile).arg(lineOf(m_check, int(m_check.entries.size()) - 1))};
    return platform::Failure{texts::ChecksumMismatch, file, 0,
                             texts::ChecksumLineOf.arg(m_check.checksumFile).arg(lineOf(m_check, bad))};
}

QString leftoverPieceIn(const QString &folder, const QString &sourceFile, qint64 pieceCount)
{
    const QString stem = replaceSuffix(extractFileName(sourceFile), QString());
    return firstPieceAbove(platform::joinPath(folder, stem), pieceCount - 1);
}

platform::Failure checkNoLeftoverPieces(const QString &folder, const QString &sourceFile, qint64 pieceCount,
                                        bool writesChecksum)
{
    const QString leftover = leftoverPieceIn(folder, sourceFile, pieceCount);
    if (!leftover.isEmpty())
        return platform::Failure{texts::LeftoverPieces, leftover, 0,
                                 texts::LeftoverPiecesWhy.arg(pieceNameFor(sourceFile, 0))};
    // A checksum file that this split will not rewrite lists the earlier split's pieces: every
    // join of the new ones would be held against it and refused.
    platform::FileStatus status;
    const QString checksumFile = checksumPathIn(folder, sourceFile);
    if (!writesChecksum && platform::linkStatusOf(checksumFile, &status))
        return platform::Failure{texts::LeftoverChecksum, checksumFile, 0,
                                 texts::LeftoverChecksumWhy.arg(pieceNameFor(sourceFile, 0))};
    return {};
}

platform::Failure checkSourceNameIsNoPiece(const QString &sourceFile)
{
    QString stem;
    qint64 number = 0;
    const QString name = extractFileName(sourceFile);
    if (!parsePieceName(name, &stem, &number))
        return {};
    return platform::Failure{texts::SourceNamedLikePiece, sourceFile, 0,
                             texts::SourceNamedLikePieceWhy.arg(pieceNameFor(sourceFile, 0), name)};
}

bool isSameOutput(const QString &a, const QString &b)
{
    if (platform::isSameFile(a, b))
        return true;
    return extractFileName(a) == extractFileName(b)
        && (platform::absoluteFolderOf(a) == platform::absoluteFolderOf(b)
            || platform::isSameFile(platform::folderPart(a), platform::folderPart(b)));
}

QString checksumPathIn(const QString &folder, const QString &sourceFile)
{
    return platform::joinPath(folder, replaceSuffix(extractFileName(sourceFile), QStringLiteral(".sha256")));
}

platform::Failure writeSplitChecksums(StreamChecksums &sums, const QString &sourceFile, const QString &destFolder,
                                      const QStringList &pieceNames, bool removable)
{
    sums.finish();
    const QString path = checksumPathIn(destFolder, sourceFile);
    if (isSplitOwnFile(path, sourceFile, destFolder, pieceNames))
        return platform::Failure{texts::ChecksumWriteFailed, path, 0, texts::BatchIsSplitFile.arg(path)};
    QList<ChecksumEntry> entries;
    for (int i = 0; i < pieceNames.size() && i < sums.fileDigests().size(); ++i)
        entries.append({sums.fileDigests().at(i), pieceNames.at(i)});
    entries.append({sums.wholeDigest(), extractFileName(sourceFile)});
    for (const ChecksumEntry &entry : std::as_const(entries))
        if (entry.first.isEmpty())
            return platform::Failure{texts::ChecksumWriteFailed, path, 0, texts::Sha256Failed};
    // The list's own step names the failure; the reasons, the system's or a name that is no
    // regular file, come from the writing.
    platform::Failure written;
    if (!writeChecksumFile(path, entries, removable, &written))
        return platform::Failure{texts::ChecksumWriteFailed, path, written.errorNumber, written.detail};
    return {};
}
