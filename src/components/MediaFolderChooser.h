#pragma once

#include "platform/MediaChooser.h"

#include <QPointer>

class QObject;

// The desktop program's answer to "where do the pieces go now": the folder chooser, opened at
// the first of the new media (at the split's folder on it where that exists), so one click on OK
// takes the disk the user just put in. Installs itself while it lives.
class MediaFolderChooser : public platform::MediaChooserService {
public:
    explicit MediaFolderChooser(QObject *owner);
    ~MediaFolderChooser() override;

    MediaFolderChooser(const MediaFolderChooser &) = delete;
    MediaFolderChooser &operator=(const MediaFolderChooser &) = delete;

    QString chooseFolder(const QStringList &media, const QString &place) override;

private:
    QPointer<QObject> m_owner;
    platform::MediaChooserService *m_previous;
};
