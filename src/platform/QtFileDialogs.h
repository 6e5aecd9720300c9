#pragma once

#include "FileDialogs.h"

#include <QTemporaryDir>

namespace platform {

// Qt's file dialogs, with the program's filters and options.
class QtFileDialogService : public FileDialogService {
public:
    // Qt's dialogs remember the folders they visited in a QtProject.conf under the user's
    // configuration folder. The program keeps no settings, so while the service lives that
    // memory goes to a private folder that vanishes with it.
    QtFileDialogService();
    ~QtFileDialogService() override;

    QStringList getOpenFileNames(QWidget *parent, const OpenDialogRequest &request) override;
    QString getSaveFileName(QWidget *parent, const SaveDialogRequest &request) override;

private:
    QTemporaryDir m_dialogMemory;
};

} // namespace platform
