/*
 * Holds the installed chooser and passes the question on to it, or answers with an empty string
 * when there is none or nobodyAnswers() is true.
 */
#include "MediaChooser.h"
#include "MessageBox.h"

namespace platform {

namespace {
MediaChooserService *g_mediaChooser = nullptr;
}

void setMediaChooserService(MediaChooserService *service)
{
    g_mediaChooser = service;
}

MediaChooserService *mediaChooserService()
{
    return g_mediaChooser;
}

QString chooseMediaFolder(const QStringList &media, const QString &place)
{
    return g_mediaChooser && !nobodyAnswers() ? g_mediaChooser->chooseFolder(media, place) : QString();
}

QString folderOnMedium(const QString &mediumRoot, const QString &place)
{
    if (place.isEmpty())
        return mediumRoot;
    // "/" and "a/b" give "/a/b"; "/media/x" and "a/b" give "/media/x/a/b".
    return mediumRoot.endsWith(QLatin1Char('/')) ? mediumRoot + place : mediumRoot + QLatin1Char('/') + place;
}

} // namespace platform
