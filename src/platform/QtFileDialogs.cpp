#include "QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

void prepare(QFileDialog &dialog, const QString &title, const QString &filter, const QString &dir,
             const QString &fileName)
{
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    const QStringList filters = qtNameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Each description already names its pattern ("すべてのファイル(*.*)"); Qt would add it
    // once more.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDirectory(dir.isEmpty() ? QDir::currentPath() : dir);
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
}

} // namespace

QtFileDialogService::QtFileDialogService() : m_dialogMemory(QDir::tempPath() + QStringLiteral("/zorvik-XXXXXX"))
{
    if (m_dialogMemory.isValid())
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_dialogMemory.path());
}

QtFileDialogService::~QtFileDialogService()
{
    const QString userConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, userConfig);
}

QStringList QtFileDialogService::getOpenFileNames(QWidget *parent, const OpenDialogRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog itself refuses names that do not exist.
    dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    prepare(dialog, request.title, request.filter, request.initialDir, request.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

QString QtFileDialogService::getSaveFileName(QWidget *parent, const SaveDialogRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    if (!request.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    prepare(dialog, request.title, request.filter, request.initialDir, request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace platform
