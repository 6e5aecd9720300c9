/*
 * Screens file names before the pages act on them. A name must be an existing regular file, and
 * one that only resembles a file with undecodable bytes is refused with an error box.
 * usableDroppedFiles() applies both rules to a drop, showing at most one box.
 */
#include "NameChecks.h"

#include "common/Texts.h"
#include "components/FileDropList.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

bool isExistingFile(const QString &name)
{
    return !name.isEmpty() && platform::isRegularFile(name);
}

bool refuseLookAlike(const QStringList &names)
{
    for (const QString &name : names) {
        QString shown;
        if (platform::hasLookAlike(name, &shown)) {
            showUndecodableName(shown);
            return true;
        }
    }
    return false;
}

void showUndecodableName(const QString &shown)
{
    platform::messageBox(texts::NameLine.arg(shown) + platform::undecodableNameReason(), texts::CaptionError,
                         platform::Buttons::Ok, platform::Icon::Error);
}

QStringList usableDroppedFiles(const FileDropList &list, bool *refused)
{
    *refused = false;
    // A copy, so the loop does not depend on the list while the box is open.
    const QStringList undecodableAtDrop = list.undecodableFiles();
    for (const QString &shown : undecodableAtDrop) {
        if (!shown.isEmpty()) {
            showUndecodableName(shown);
            *refused = true;
            break;
        }
    }
    // Read after the box, as the list holds them now.
    const QStringList names = list.droppedFiles();
    const QStringList undecodable = list.undecodableFiles();
    QStringList usable;
    for (int index = 0; index < names.size(); ++index) {
        // The two lists pair up by index; an empty or absent entry means the name is exact.
        const bool exact = index >= undecodable.size() || undecodable.at(index).isEmpty();
        if (exact && isExistingFile(names.at(index)))
            usable << names.at(index);
    }
    return usable;
}
