#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Asks the user where the pieces of a split go now, when the disk the split was writing to is
// gone and the disks mounted since cannot be told apart: the desktop program opens its folder
// chooser at the new media, zorvik-cli lists them on the terminal, tests answer from a script.
class MediaChooserService {
public:
    virtual ~MediaChooserService() = default;
    // media: mount points of the candidate media, in the order to offer them. place: the
    // folder's place below its medium's root ("" for the root itself, else "a/b"), so a medium
    // can be offered with the same place on it. The folder to write to, or empty to stop.
    virtual QString chooseFolder(const QStringList &media, const QString &place) = 0;
};

// Installs the chooser (not owned); nullptr restores the default, which stops the split: with
// nobody to ask, no folder is taken on a guess.
void setMediaChooserService(MediaChooserService *service);
MediaChooserService *mediaChooserService();

// Must be called on the main thread; workers reach it through runOnMainThread.
QString chooseMediaFolder(const QStringList &media, const QString &place);

// media root + place, the way the split writes it.
QString folderOnMedium(const QString &mediumRoot, const QString &place);

} // namespace platform
