/*
 * Joins a failure's reasons into one string, skipping an absent errno or detail so no stray
 * separator appears.
 */
#include "Failure.h"
#include "Files.h"

#include <QStringList>

namespace platform {

QString Failure::reasons(const QString &separator) const
{
    QStringList all;
    if (errorNumber != 0)
        all << systemErrorText(errorNumber);
    if (!detail.isEmpty())
        all << QString(detail).replace(QStringLiteral("\r\n"), separator);
    return all.join(separator);
}

} // namespace platform
