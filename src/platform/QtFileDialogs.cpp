#include "QtFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QTreeView>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

// Type names as a Japanese user reads them. Qt calls a folder "Folder" in every language and a
// file of no known type by an unhelpful name; the known types come in the program's language
// (main sets it). Called on the model's own thread: it keeps no state of its own.
class JapaneseTypeNames : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("フォルダ");
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
        if (mime.isDefault() || mime.name() == QLatin1String("application/x-zerosize"))
            return info.suffix().isEmpty() ? QStringLiteral("ファイル")
                                           : info.suffix().toUpper() + QStringLiteral(" ファイル");
        return mime.comment();
    }
};

// Qt sizes the detail columns for Latin text; in Japanese their texts ("1.39 MiB", "平文テキスト",
// the date) were cut to "1…ト". Each column takes the width of its longest text whenever a
// folder has been read, and the dialog grows to show them beside the names.
void showDetailsWhole(QFileDialog &dialog, QFileIconProvider *typeNames)
{
    dialog.setIconProvider(typeNames);
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!view || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column)
            view->resizeColumnToContents(column);
    });
    dialog.resize(qMax(dialog.width(), 760), dialog.height());
}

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
    JapaneseTypeNames typeNames;
    showDetailsWhole(dialog, &typeNames);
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
    JapaneseTypeNames typeNames;
    showDetailsWhole(dialog, &typeNames);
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
