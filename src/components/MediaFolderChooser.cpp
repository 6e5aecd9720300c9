/*
 * Answers the platform's requests for a folder on new media by running a FolderChooser, and
 * returns an empty string when no media are given or the dialog is cancelled.
 */
#include "MediaFolderChooser.h"

#include "FolderChooser.h"

#include "common/FileQueries.h"
#include "common/Texts.h"

// The earlier service is remembered before this one replaces it, and the destructor restores it,
// so overlapping instances must be destroyed in reverse order.
MediaFolderChooser::MediaFolderChooser(QObject *owner) : m_owner(owner), m_previous(platform::mediaChooserService())
{
    platform::setMediaChooserService(this);
}

MediaFolderChooser::~MediaFolderChooser()
{
    platform::setMediaChooserService(m_previous);
}

QString MediaFolderChooser::chooseFolder(const QStringList &media, const QString &place)
{
    if (media.isEmpty())
        return QString();
    FolderChooser chooser(m_owner);
    chooser.setCaption(texts::NextDiskFolderCaption);
    chooser.setShowStyle(FolderChooser::ShowStyle::CenterOnWorkArea);
    chooser.setOptions(FolderChooser::Option::ReturnOnlyFolders | FolderChooser::Option::StatusTextAndShowPath);
    // The split's folder on the new disk where that disk has it already, else the disk itself.
    const QString samePlace = platform::folderOnMedium(media.first(), place);
    chooser.setInitialFolder(FolderChooser::SpecialFolder::Manual);
    chooser.setInitialFolderPath(folderExists(samePlace) ? samePlace : media.first());
    return chooser.exec() ? chooser.folderPath() : QString();
}
