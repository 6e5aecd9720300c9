#include "QtFileDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPushButton>
#include <QSignalBlocker>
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
        // By the name alone, as the type column of a file dialog is read: looking inside each
        // file to learn its type made a folder of 32767 pieces take seconds to list.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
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
    // Every row is one line under an icon of one size. Told so, the details view no longer
    // measures each row above the one it draws: with tens of thousands of files a select-all
    // measured them all, even while the view was hidden behind the list.
    view->setUniformRowHeights(true);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        for (int column = 1; column < view->header()->count(); ++column)
            view->resizeColumnToContents(column);
    });
    dialog.resize(qMax(dialog.width(), 760), dialog.height());
}

// Qt's dialog answers every change of the selection by looking up each selected name in its
// model, one by one through the whole folder: a select-all in a folder of 32767 pieces took
// seconds, a click in it a quarter of one. The names go into the name box here in one pass over
// the selected rows, as Qt puts them there ("a" "b" for several), and the open button is on
// while anything is selected. Typing in the name box is still Qt's own.
void takeSelectionsInOnePass(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    auto *nameBox = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!view || !view->selectionModel() || !nameBox || !buttons)
        return;
    QItemSelectionModel *selection = view->selectionModel();
    QObject::disconnect(selection, &QItemSelectionModel::selectionChanged, &dialog, nullptr);
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, &dialog, [selection, nameBox, buttons] {
        const QModelIndexList rows = selection->selectedRows();
        QStringList names;
        names.reserve(rows.size());
        for (const QModelIndex &row : rows)
            names << row.data().toString();
        if (names.size() > 1)
            for (QString &name : names)
                name = QLatin1Char('"') + name + QLatin1Char('"');
        // While the user types, the name box is theirs, as in Qt's own handling.
        if (!names.isEmpty() && !nameBox->hasFocus() && nameBox->isVisible()) {
            const QSignalBlocker quiet(nameBox);
            nameBox->setText(names.join(QLatin1Char(' ')));
        }
        if (QPushButton *open = buttons->button(QDialogButtonBox::Open))
            open->setEnabled(!rows.isEmpty() || !nameBox->text().isEmpty());
    });
}

// The dialog is gone from the screen, but the window under it is painted again only when the
// event loop runs, after the caller has dealt with the files chosen and the dialog has let go of
// its folder's model: seconds of the dialog's old picture for thousands of files. Painted now.
void repaintUnderneath(QWidget *parent)
{
    if (parent && parent->window()->isVisible())
        parent->window()->repaint();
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
    if (request.multiSelect)
        takeSelectionsInOnePass(dialog);
    const int result = dialog.exec();
    repaintUnderneath(parent);
    if (result != QDialog::Accepted)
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
    const int result = dialog.exec();
    repaintUnderneath(parent);
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace platform
