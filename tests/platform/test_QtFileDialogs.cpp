#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <functional>

using namespace platform;

namespace {

// Acts on the file dialog once it is up, from inside its own event loop.
void whenDialogShows(std::function<void(QFileDialog *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

} // namespace

class TestQtFileDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir m_userConfig;

private Q_SLOTS:
    void initTestCase()
    {
        // Before anything asks QSettings where the user's configuration lives.
        QVERIFY(m_userConfig.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_userConfig.path()));
    }

    void filtersShowTheirDescriptionOnly_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all files") << "すべてのファイル(*.*)|*.*" << QStringList{"すべてのファイル(*.*)"};
        QTest::newRow("batch file, then all files") << "バッチファイル(*.bat)|*.bat|すべてのファイル(*.*)|*.*"
                                                    << QStringList{"バッチファイル(*.bat)", "すべてのファイル(*.*)"};
    }
    void filtersShowTheirDescriptionOnly()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QtFileDialogService service;
        QStringList seen;
        whenDialogShows([&](QFileDialog *dialog) {
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            if (types)
                for (int i = 0; i < types->count(); ++i)
                    seen << types->itemText(i);
            dialog->reject();
        });
        SaveDialogRequest request;
        request.filter = filter;
        QCOMPARE(service.getSaveFileName(nullptr, request), QString());
        QCOMPARE(seen, shown);
    }

    // Sizes, types and dates are shown whole, and types in Japanese, folders too.
    void detailsShowWholeAndInJapanese()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("サブフォルダ")));
        for (const auto &[name, size] : {std::pair<const char *, int>{"big.iso", 123456789},
                                         {"readme.txt", 3},
                                         {"noext", 2},
                                         {"写真.jpg", 1457664}}) {
            QFile file(folder.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        }
        QtFileDialogService service;
        QStringList cut;
        QHash<QString, QString> types;
        whenDialogShows([&](QFileDialog *dialog) {
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            const QAbstractItemModel *model = view->model();
            QTRY_COMPARE(model->rowCount(view->rootIndex()), 5);
            QTest::qWait(50); // the folder's details come in after its names
            const QFontMetrics metrics(view->font());
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex name = model->index(row, 0, view->rootIndex());
                types.insert(name.data().toString(), model->index(row, 2, view->rootIndex()).data().toString());
                for (int column = 1; column < 4; ++column) {
                    const QString text = model->index(row, column, view->rootIndex()).data().toString();
                    if (metrics.horizontalAdvance(text) > view->columnWidth(column))
                        cut << text;
                }
            }
            dialog->reject();
        });
        OpenDialogRequest request;
        request.initialDir = folder.path();
        QCOMPARE(service.getOpenFileNames(nullptr, request), QStringList());
        QCOMPARE(cut, QStringList());
        QCOMPARE(types.value(QStringLiteral("サブフォルダ")), QStringLiteral("フォルダ"));
        QCOMPARE(types.value(QStringLiteral("noext")), QStringLiteral("ファイル"));
    }

    // The program keeps no settings: Qt's dialogs would leave the folders they visited in the
    // user's configuration, even when cancelled.
    void leavesNoSettingsBehind()
    {
        QTemporaryDir visited;
        {
            QtFileDialogService service;
            QString shownFolder;
            whenDialogShows([&](QFileDialog *dialog) {
                shownFolder = dialog->directory().path();
                dialog->reject();
            });
            OpenDialogRequest request;
            request.filter = QStringLiteral("すべてのファイル(*.*)|*.*");
            request.initialDir = visited.path();
            QCOMPARE(service.getOpenFileNames(nullptr, request), QStringList());
            QCOMPARE(shownFolder, visited.path());
        }
        QCOMPARE(QDir(m_userConfig.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_MAIN(TestQtFileDialogs)
#include "test_QtFileDialogs.moc"
