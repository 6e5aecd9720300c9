/*
 * Builds the grouped text from the last digit backwards, prepending as it goes.
 */
#include "NumberText.h"

QString groupDigits(qint64 value)
{
    const QString digits = QString::number(value);
    QString result;
    result.reserve(digits.size() + digits.size() / 3);
    int position = 0;
    for (int i = digits.size() - 1; i >= 0; --i) {
        ++position;
        const QChar c = digits.at(i);
        // For 1234, the comma goes in at position 4, before the 1.
        if (position > 1 && position % 3 == 1 && c.isDigit())
            result.prepend(QLatin1Char(','));
        result.prepend(c);
    }
    return result;
}
