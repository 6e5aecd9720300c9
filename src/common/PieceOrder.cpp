#include "PieceOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

bool parsePieceName(const QString &path, QString *stem, qint64 *number)
{
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    const QString digits = path.mid(dot + 1);
    if (digits.size() < 3 || digits.size() > 10)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // name.0100 is no name a split writes; it would compare equal to name.100.
    if (digits.size() > 3 && digits.at(0) == QLatin1Char('0'))
        return false;
    *stem = path.left(dot);
    *number = digits.toLongLong();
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

QString firstPieceAbove(const QString &stem, qint64 above)
{
    const QFileInfo stemInfo(stem);
    qint64 lowest = -1;
    // No name filter: a stem holding "*" or "[" would be taken as a pattern.
    // Unsorted: only the lowest number counts, and sorting 32767 names took longer than the rest.
    const QStringList names =
        QDir(stemInfo.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    QString digits;
    for (const QString &name : names) {
        QString nameStem;
        qint64 number = 0;
        if (parsePieceName(name, &nameStem, &number) && nameStem == stemInfo.fileName() && number > above
            && (lowest < 0 || number < lowest)) {
            lowest = number;
            digits = name.mid(nameStem.size());
        }
    }
    // Named as the caller spells the folder, not as the listing does.
    return digits.isEmpty() ? QString() : stem + digits;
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
    const QFileInfo stemInfo(stem);
    const QStringList listed = QDir(stemInfo.path()).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    const QSet<QString> present(listed.cbegin(), listed.cend());
    const QString stemName = stemInfo.fileName();
    QStringList pieces;
    qint64 missing = 0;
    for (;; ++missing) {
        const QString suffix = QString::asprintf(".%.3lld", missing);
        const QString name = stem + suffix;
        if (!present.contains(stemName + suffix) && !QFileInfo(name).isFile())
            break;
        pieces << name;
    }
    if (!gap)
        return pieces;
    const QString missingName = stem + QString::asprintf(".%.3lld", missing);
    QString behind;
    if (QFileInfo(missingName).exists() || QFileInfo(missingName).isSymLink()) {
        behind = missingName;
    } else {
        behind = firstPieceAbove(stem, missing);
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
