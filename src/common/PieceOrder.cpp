#include "PieceOrder.h"

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The number that digits (length characters) give as a split writes it: three digits
// zero-padded, or more without a leading zero (name.0100 would compare equal to name.100); -1
// for anything else. For the characters of a QString and the bytes of a listing alike.
template <typename Char>
qint64 pieceNumberOf(const Char *digits, qsizetype length)
{
    if (length < 3 || length > 10 || (length > 3 && digits[0] == '0'))
        return -1;
    qint64 number = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return -1;
        number = number * 10 + (digits[i] - '0');
    }
    return number;
}

} // namespace

bool parsePieceName(const QString &path, QString *stem, qint64 *number)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const qint64 found = pieceNumberOf(path.utf16() + dot + 1, path.size() - dot - 1);
    if (found < 0)
        return false;
    *stem = path.left(dot);
    *number = found;
    return true;
}

bool findPiecesOutOfOrder(const QStringList &files, int *earlier, int *later)
{
    QHash<QString, int> lastOfStem; // stem -> index in files of its latest piece
    for (int i = 0; i < files.size(); ++i) {
        QString stem;
        qint64 number = 0;
        if (!parsePieceName(files.at(i), &stem, &number))
            continue;
        // The same order as the join page's sort, so a list it sorted always passes here.
        const auto seen = lastOfStem.constFind(stem);
        if (seen != lastOfStem.constEnd() && compareNumerically(files.at(*seen), files.at(i)) > 0) {
            *earlier = *seen;
            *later = i;
            return true;
        }
        lastOfStem.insert(stem, i);
    }
    return false;
}

void putPiecesInOrder(QStringList *files)
{
    QHash<QString, QList<int>> placesOfStem; // stem -> the indexes its pieces hold, ascending
    for (int i = 0; i < files->size(); ++i) {
        QString stem;
        qint64 number = 0;
        if (parsePieceName(files->at(i), &stem, &number))
            placesOfStem[stem].append(i);
    }
    for (const QList<int> &places : std::as_const(placesOfStem)) {
        QStringList pieces;
        for (int place : places)
            pieces << files->at(place);
        // The order findPiecesOutOfOrder holds them to.
        sortNumerically(&pieces);
        for (int k = 0; k < places.size(); ++k)
            (*files)[places.at(k)] = pieces.at(k);
    }
}

namespace {

// stem's name with the piece number, as a split writes it: ".%.3lld" without a format parser.
QString pieceName(const QString &stem, qint64 number)
{
    char digits[24];
    int at = int(sizeof digits);
    do {
        digits[--at] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 || at > int(sizeof digits) - 3);
    digits[--at] = '.';
    QString name;
    name.reserve(stem.size() + int(sizeof digits) - at);
    name += stem;
    name += QLatin1String(digits + at, int(sizeof digits) - at);
    return name;
}

bool isFileAt(const QString &path)
{
    platform::FileStatus st;
    return platform::statusOf(path, &st) && st.isRegular;
}

// The pieces of stem (a path without its ".NNN") that one listing of its folder shows: which
// numbers are files, links to files included, and the lowest number above a given one whatever
// its kind. Discovery and the gap behind it, and the split's check for an earlier split's
// pieces, all ask this one listing; only links, and entries of a file system whose listing does
// not tell their kind, are looked at one by one.
class ListedPieces {
public:
    explicit ListedPieces(const QString &stem)
    {
        const QString folder = platform::folderPart(stem);
        const QByteArray prefix = platform::namePart(stem).toLocal8Bit() + '.';
        platform::forEachEntry(folder, [&](const char *name, std::size_t length, platform::EntryKind kind) {
            if (length <= size_t(prefix.size()) || std::memcmp(name, prefix.constData(), size_t(prefix.size())) != 0)
                return;
            const qint64 number = pieceNumberOf(name + prefix.size(), qsizetype(length) - prefix.size());
            if (number < 0)
                return;
            const bool file = kind == platform::EntryKind::File
                || (kind == platform::EntryKind::Unsure
                    && isFileAt(platform::joinPath(folder, QString::fromLocal8Bit(name))));
            m_listed.push_back({number, file});
        });
        // A run of files from .000 is no longer than the number of pieces listed.
        m_files.assign(m_listed.size(), false);
        for (const Listed &piece : m_listed)
            if (piece.file && piece.number < qint64(m_files.size()))
                m_files[size_t(piece.number)] = true;
    }

    bool isFile(qint64 number) const { return number < qint64(m_files.size()) && m_files[size_t(number)]; }

    // -1 when there is none.
    qint64 lowestAbove(qint64 above) const
    {
        qint64 lowest = -1;
        for (const Listed &piece : m_listed)
            if (piece.number > above && (lowest < 0 || piece.number < lowest))
                lowest = piece.number;
        return lowest;
    }

private:
    struct Listed {
        qint64 number;
        bool file;
    };
    std::vector<Listed> m_listed;
    std::vector<bool> m_files;
};

} // namespace

QString pieceWithNumber(const QString &stem, qint64 number)
{
    return pieceName(stem, number);
}

QString firstPieceAbove(const QString &stem, qint64 above)
{
    const qint64 lowest = ListedPieces(stem).lowestAbove(above);
    // Named as the caller spells the folder, not as the listing does.
    return lowest < 0 ? QString() : pieceName(stem, lowest);
}

QStringList findSplitPieces(const QString &firstPiece, QString *gap, QString *after)
{
    QString stem;
    qint64 number = 0;
    if (!parsePieceName(firstPiece, &stem, &number) || number != 0)
        return {};
    // One listing of the folder instead of a look at each of up to 32767 names. A name the listing
    // lacks is still looked at, so a folder that matches names without regard to case, or a piece
    // written meanwhile, is judged as before; that look also ends the walk.
    const ListedPieces listed(stem);
    QStringList pieces;
    qint64 missing = 0;
    for (;; ++missing) {
        QString name = pieceName(stem, missing);
        if (!listed.isFile(missing) && !isFileAt(name))
            break;
        pieces << name;
    }
    if (!gap)
        return pieces;
    const QString missingName = pieceName(stem, missing);
    QString behind;
    platform::FileStatus st;
    // Something under the missing name that is no file (a folder, a FIFO, a broken link) is no
    // end either.
    if (platform::linkStatusOf(missingName, &st)) {
        behind = missingName;
    } else {
        const qint64 lowest = listed.lowestAbove(missing);
        if (lowest >= 0)
            behind = pieceName(stem, lowest);
    }
    if (!behind.isEmpty()) {
        *gap = missingName;
        if (after)
            *after = behind;
    }
    return pieces;
}

namespace {

// One code point of text at *at, which moves past it; a lone surrogate stands for itself.
char32_t takeCodePoint(const QString &text, int *at)
{
    const QChar first = text.at(*at);
    ++*at;
    if (first.isHighSurrogate() && *at < text.size() && text.at(*at).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at((*at)++));
    return first.unicode();
}

// A run of decimal digits of any script, by value: leading zeros dropped, then the digits' values.
// Mixed scripts in one run ("1２") read as one number, as a person reads them.
QList<int> takeNumber(const QString &text, int *at)
{
    QList<int> digits;
    while (*at < text.size()) {
        int next = *at;
        const char32_t c = takeCodePoint(text, &next);
        if (!QChar::isDigit(c))
            break;
        *at = next;
        if (!digits.isEmpty() || QChar::digitValue(c) != 0)
            digits.append(QChar::digitValue(c));
    }
    return digits;
}

int sign(qint64 difference)
{
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

} // namespace

int compareNumerically(const QString &a, const QString &b)
{
    // The names are read as a row of parts: a number (a run of digits) or one other character,
    // folded to one case. Rows compare part by part, a shorter row first. A number meets a
    // character as if it were the digit '0': no folded character lies among '0' to '9', so every
    // number stands on the same side of any one character, and "１" and "1", equal as numbers,
    // also sort alike against letters. That keeps the order strict and transitive, which a sort
    // needs; comparing digits as code units, "1" < "a" < "１" == "1", broke it.
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        int nextA = i;
        int nextB = j;
        const char32_t ca = takeCodePoint(a, &nextA);
        const char32_t cb = takeCodePoint(b, &nextB);
        const bool numberA = QChar::isDigit(ca);
        const bool numberB = QChar::isDigit(cb);
        if (numberA && numberB) {
            const QList<int> valueA = takeNumber(a, &i);
            const QList<int> valueB = takeNumber(b, &j);
            if (valueA.size() != valueB.size())
                return sign(qint64(valueA.size()) - valueB.size());
            for (int k = 0; k < valueA.size(); ++k)
                if (valueA.at(k) != valueB.at(k))
                    return sign(valueA.at(k) - valueB.at(k));
            continue;
        }
        const char32_t keyA = numberA ? U'0' : QChar::toCaseFolded(ca);
        const char32_t keyB = numberB ? U'0' : QChar::toCaseFolded(cb);
        if (keyA != keyB)
            return keyA < keyB ? -1 : 1;
        i = nextA;
        j = nextB;
    }
    return sign(qint64(i < a.size()) - qint64(j < b.size()));
}

void sortNumerically(QStringList *names)
{
    std::stable_sort(names->begin(), names->end(),
                     [](const QString &a, const QString &b) { return compareNumerically(a, b) < 0; });
}
