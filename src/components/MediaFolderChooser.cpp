#include "MediaFolderChooser.h"

#include "SHBFFEX.h"

#include "common/FileQueries.h"
#include "common/Texts.h"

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
    TSHBrowseForFolderEx picker(m_owner);
    picker.Caption = texts::NextDiskFolderCaption;
    picker.ShowStyle = ssCenterScreen;
    picker.Options = TSHBrowseOptions{sboReturnOnlyFSDirs, sboStatusTextAndShowPath};
    // The split's folder on the new disk where that disk has it already, else the disk itself.
    const QString samePlace = platform::folderOnMedium(media.first(), place);
    picker.SelectFolder = sfManual;
    picker.SelectFolderName = FolderExists(samePlace) ? samePlace : media.first();
    return picker.Execute() ? picker.FolderPath() : QString();
}
