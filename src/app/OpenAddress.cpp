/*
 * Keeps the launcher's answer in a local so the stacked override cursor is popped before
 * returning.
 */
#include "OpenAddress.h"

#include "platform/Shell.h"

#include <QApplication>

bool openAddress(const QString &address)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool launched = platform::shellOpen(address);
    QApplication::restoreOverrideCursor();
    return launched;
}
