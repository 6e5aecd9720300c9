#pragma once

#include "FileDialogs.h"

namespace platform {

// Qt's file dialogs, with the program's filters and options.
class QtFileDialogService : public FileDialogService {
public:
    QStringList getOpenFileNames(QWidget *parent, const OpenDialogRequest &request) override;
    QString getSaveFileName(QWidget *parent, const SaveDialogRequest &request) override;
};

} // namespace platform
