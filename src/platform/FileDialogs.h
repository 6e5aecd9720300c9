#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// Open and save dialogs. Filters are written the way the program's dialogs describe them:
// description and pattern pairs, all separated by '|' ("バッチファイル(*.bat)|*.bat|...").
// An empty result means the user cancelled.
struct OpenDialogRequest {
    QString title; // empty: the system's default title
    QString filter;
    QString initialDir;
    QString fileName; // preset name, kept between uses where the caller wants that
    bool multiSelect = false;
};

struct SaveDialogRequest {
    QString title;
    QString filter;
    QString defaultExt; // without the dot; appended when the typed name has no extension
    QString initialDir;
    QString fileName;
    bool overwritePrompt = true;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual QStringList getOpenFileNames(QWidget *parent, const OpenDialogRequest &request) = 0;
    virtual QString getSaveFileName(QWidget *parent, const SaveDialogRequest &request) = 0;
};

void setFileDialogService(FileDialogService *service); // not owned; nullptr: every dialog cancels
FileDialogService *fileDialogService();

QStringList getOpenFileNames(QWidget *parent, const OpenDialogRequest &request);
QString getSaveFileName(QWidget *parent, const SaveDialogRequest &request);

// "desc|pattern|desc|pattern" as Qt name filters. "*.*" means every file here, also those
// without a dot in their name, so it becomes "*".
QStringList qtNameFilters(const QString &filter);

} // namespace platform
