#include "PieceOrder.h"

#include <QFileInfo>
#include <QHash>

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
    QHash<QString, qint64> lastNumber;
    for (int i = 0; i < files.size(); ++i) {
        QString stem;
        qint64 number = 0;
        if (!parsePieceName(files.at(i), &stem, &number))
            continue;
        const auto seen = lastOfStem.constFind(stem);
        if (seen != lastOfStem.constEnd() && lastNumber.value(stem) > number) {
            *earlier = *seen;
            *later = i;
            return true;
        }
        lastOfStem.insert(stem, i);
        lastNumber.insert(stem, number);
    }
    return false;
}

QStringList findSplitPieces(const QString &firstPiece)
{
    QString stem;
    qint64 number = 0;
    if (!parsePieceName(firstPiece, &stem, &number) || number != 0)
        return {};
    QStringList pieces;
    for (qint64 i = 0;; ++i) {
        const QString name = stem + QString::asprintf(".%.3lld", i);
        if (!QFileInfo(name).isFile())
            break;
        pieces << name;
    }
    return pieces;
}

int compareNumerically(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            // Runs of digits compare by value: leading zeros aside, the longer run is larger.
            int endA = i;
            int endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            int startA = i;
            int startB = j;
            while (startA < endA - 1 && a.at(startA) == QLatin1Char('0'))
                ++startA;
            while (startB < endB - 1 && b.at(startB) == QLatin1Char('0'))
                ++startB;
            const int lengthA = endA - startA;
            const int lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int digits = QStringView(a).mid(startA, lengthA).compare(QStringView(b).mid(startB, lengthB));
            if (digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        const int one = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive);
        if (one != 0)
            return one;
        ++i;
        ++j;
    }
    return (a.size() - i) - (b.size() - j) < 0 ? -1 : (a.size() - i) == (b.size() - j) ? 0 : 1;
}

void sortNumerically(QStringList *names)
{
    std::stable_sort(names->begin(), names->end(),
                     [](const QString &a, const QString &b) { return compareNumerically(a, b) < 0; });
}
