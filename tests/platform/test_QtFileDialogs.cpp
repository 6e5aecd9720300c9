/*
 * Opens the real Qt file dialogs and operates them from inside. A call such as getOpenFileNames
 * returns only when its dialog has closed, so each test first arms whenDialogShows and then makes
 * the call. The callback runs in the dialog's event loop, notes what it sees in local variables of
 * the test and closes the dialog by reject or by the open button. The comparisons follow after the
 * call, when the notes are complete.
 */
#include "platform/QtFileDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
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
    // The timer has no parent and outlives this function, which returns before the dialog exists.
    // It deletes itself once it has found one.
    auto *poll = new QTimer;
    poll->setInterval(20);
    // The callback is captured by value for the same reason; what it refers to in turn must live
    // until the dialog has closed.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // No modal window yet, or one of another type: look again at the next tick.
        if (!dialog)
            return;
        // Stopped before the callback runs, because a callback that waits runs the event loop
        // again, and another tick would start it a second time on the same dialog.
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
        // Keeps the dialogs away from the configuration of the person running the tests and gives
        // leavesNoSettingsBehind a folder that starts out empty.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_userConfig.path()));
    }

    void filtersShowTheirDescriptionOnly_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        // A filter is a list of pairs, description and pattern, parted by bars. The bracketed
        // pattern belongs to the description and stays visible.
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
            // The name is the one Qt's own dialog gives its type box. If it is not found, seen
            // stays empty and the comparison after the call fails.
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
            // resize sets the length without writing the contents, so a large size can be shown at
            // little cost.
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
            // Four files and one folder. The model reads the folder in the background, so the rows
            // have to be waited for.
            QTRY_COMPARE(model->rowCount(view->rootIndex()), 5);
            QTest::qWait(50); // the folder's details come in after its names
            const QFontMetrics metrics(view->font());
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex name = model->index(row, 0, view->rootIndex());
                types.insert(name.data().toString(), model->index(row, 2, view->rootIndex()).data().toString());
                // Columns 1 to 3 are size, type and date. The name in column 0 may be cut and is
                // not measured.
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
        // The list holds the texts that did not fit, so a failure names them.
        QCOMPARE(cut, QStringList());
        QCOMPARE(types.value(QStringLiteral("サブフォルダ")), QStringLiteral("フォルダ"));
        // A file without an extension has nothing to name its type by and gets the plain word for
        // file.
        QCOMPARE(types.value(QStringLiteral("noext")), QStringLiteral("ファイル"));
    }

    // The files chosen come back whole, however many: one clicked, or every file of a folder
    // with Ctrl+A; the name box shows them as Qt's dialog does, the open button takes them.
    void chosenFilesComeBack_data()
    {
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("one clicked") << false;
        QTest::newRow("every file, Ctrl+A") << true;
    }
    void chosenFilesComeBack()
    {
        QFETCH(bool, selectAll);
        QTemporaryDir folder;
        QStringList all;
        for (int i = 0; i < 300; ++i) {
            // Padded to three digits, part.000 to part.299, so that sorting by text gives the
            // order of creation and the lists can be compared.
            all << folder.filePath(QStringLiteral("part.%1").arg(i, 3, 10, QLatin1Char('0')));
            QFile file(all.last());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        QtFileDialogService service;
        QString nameBox;
        QString clicked;
        bool openOn = false;
        whenDialogShows([&](QFileDialog *dialog) {
            // The details view, or the list where the dialog shows that.
            QAbstractItemView *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            if (!view || !view->isVisible())
                view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view && view->isVisible());
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 300);
            // Keys reach the view only when its window is active and it has the focus, hence both
            // waits before Ctrl+A.
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            view->setFocus();
            QTRY_VERIFY(view->hasFocus());
            // What a click on a file does to the list.
            view->selectionModel()->setCurrentIndex(view->model()->index(4, 0, view->rootIndex()),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // The name is read from the row, not assumed, since the order in the view is the
            // dialog's own affair.
            clicked = view->currentIndex().data().toString();
            if (selectAll)
                QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            // Read before the click, which closes the dialog.
            nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            QPushButton *open = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
            openOn = open->isEnabled();
            open->click();
        });
        OpenDialogRequest request;
        request.initialDir = folder.path();
        request.multiSelect = true;
        QStringList chosen = service.getOpenFileNames(nullptr, request);
        // The order of a selection is not fixed, so it is sorted before the comparison.
        chosen.sort();
        QVERIFY(openOn);
        if (selectAll) {
            QCOMPARE(chosen, all);
            // With several files each name stands in quotes: 300 names make 600 quote characters.
            // A single name, as in the other branch, has none.
            QVERIFY2(nameBox.startsWith(QStringLiteral("\"part.")) && nameBox.count(QLatin1Char('"')) == 600,
                     qPrintable(nameBox.left(80)));
        } else {
            QVERIFY(clicked.startsWith(QStringLiteral("part.")));
            // The result holds full paths, while the name box shows only the file name.
            QCOMPARE(chosen, QStringList{folder.filePath(clicked)});
            QCOMPARE(nameBox, clicked);
        }
    }

    // The program keeps no settings: Qt's dialogs would leave the folders they visited in the
    // user's configuration, even when cancelled.
    void leavesNoSettingsBehind()
    {
        QTemporaryDir visited;
        {
            // The service is gone before the configuration folder is examined, so anything written
            // at its end would be found too.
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
            // Makes sure that the dialog really was in the folder; otherwise finding no trace of
            // it would prove nothing.
            QCOMPARE(shownFolder, visited.path());
        }
        // Hidden entries count as well. The folder serves the whole run, so traces of dialogs
        // opened by earlier tests would also show here.
        QCOMPARE(QDir(m_userConfig.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_MAIN(TestQtFileDialogs)
#include "test_QtFileDialogs.moc"
