#include "MediaChooser.h"
#include "MessageBox.h"

namespace platform {

namespace {
MediaChooserService *g_service = nullptr;
}

void setMediaChooserService(MediaChooserService *service)
{
    g_service = service;
}

MediaChooserService *mediaChooserService()
{
    return g_service;
}

QString chooseMediaFolder(const QStringList &media, const QString &place)
{
    return g_service && !nobodyAnswers() ? g_service->chooseFolder(media, place) : QString();
}

QString folderOnMedium(const QString &mediumRoot, const QString &place)
{
    if (place.isEmpty())
        return mediumRoot;
    return mediumRoot.endsWith(QLatin1Char('/')) ? mediumRoot + place : mediumRoot + QLatin1Char('/') + place;
}

} // namespace platform
