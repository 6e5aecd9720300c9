#include "app/MainWindow.h"
#include "common/FileNames.h"
#include "common/NumberText.h"
#include "components/FileDropList.h"
#include "platform/Paths.h"
#include "platform/QtMessageBox.h"
#include "Scripted.h"
#include "TestFiles.h"
#include "WindowUser.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

Q_DECLARE_METATYPE(MainWindow::OpenAs)

namespace {

const QString CutError = QStringLiteral("ドロップしたオブジェクトが不正です。分割することができません。");
const QString PasteError = QStringLiteral("ドロップしたオブジェクトが不正です。結合することができません。");

// Delivers a drag of local files onto the list as the desktop would (enter, move, drop) and
// lets the list's handler run. Returns whether the list took the drag at all.
// uriList: the text/uri-list a file manager sends, one address per line.
bool dropUriList(FileDropList *list, const QByteArray &uriList)
{
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    const QPoint at(10, 10);
    QWidget *target = list->viewport();

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

bool dropFiles(FileDropList *list, const QStringList &paths)
{
    QByteArray uriList;
    for (const QString &p : paths)
        uriList += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
    return dropUriList(list, uriList);
}

} // namespace

class TestDrops : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    MainWindow *frm = nullptr;
    FileDropList *lstCut = nullptr;
    FileDropList *lstPaste = nullptr;

    QString path(const QString &name) const { return dir.filePath(name); }

    // The fixture's names: files with a size, an empty one, a folder, one that never existed,
    // and a file whose full name runs far past 255 bytes.
    QString resolve(const QString &name) const
    {
        if (name == "long")
            return longPath;
        return path(name);
    }
    static QList<QByteArray> bytesOf(const QStringList &names)
    {
        QList<QByteArray> out;
        for (const QString &n : names)
            out << n.toUtf8();
        return out;
    }
    QStringList resolveAll(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << resolve(n);
        return out;
    }
    QString longPath;

    static void makeFile(const QString &file, qint64 size)
    {
        QFile f(file);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(file));
        f.write(QByteArray(int(size), 'z'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        makeFile(path("a.bin"), 3000);
        makeFile(path("b.dat"), 10);
        makeFile(path("c.txt"), 5);
        makeFile(path("empty"), 0);
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // A whole split, its pieces in the folder in an order no listing keeps, and one with a gap.
        for (const char *piece : {"s.002", "s.000", "s.001", "g.000", "g.002"})
            makeFile(path(piece), 7);

        QString deep = dir.path();
        for (int i = 0; i < 8; ++i)
            deep += QStringLiteral("/とても長いフォルダの名前です_%1").arg(i);
        QVERIFY(QDir().mkpath(deep));
        longPath = deep + QStringLiteral("/分割する長い名前のファイル.bin");
        QVERIFY(longPath.toUtf8().size() > 400);
        makeFile(longPath, 2000);
    }

    void init()
    {
        frm = new MainWindow;
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        lstCut = frm->findChild<FileDropList *>("lstCut");
        lstPaste = frm->findChild<FileDropList *>("lstPaste");
        QVERIFY(lstCut && lstPaste);
    }
    void cleanup()
    {
        delete frm;
        frm = nullptr;
    }

    void dropOntoSplitList_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("source"); // empty: the drop is refused with the split error
        QTest::newRow("first usable of several wins")
            << QStringList{"folder", "empty", "gone.bin", "b.dat", "a.bin"} << "b.dat";
        QTest::newRow("one file") << QStringList{"a.bin"} << "a.bin";
        QTest::newRow("name past 255 bytes") << QStringList{"long"} << "long";
        QTest::newRow("zero-byte file alone") << QStringList{"empty"} << "";
        QTest::newRow("folder alone") << QStringList{"folder"} << "";
        QTest::newRow("vanished file alone") << QStringList{"gone.bin"} << "";
        QTest::newRow("drop naming nothing") << QStringList{} << "";
    }
    void dropOntoSplitList()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QString, source);
        ScriptedMessageBox boxes;
        // A plan from before the drop, which a refused drop must leave alone.
        openSource(*frm, path("c.txt"));
        frm->showMinimized();
        if (source.isEmpty())
            boxes.expect("エラー", CutError, {Buttons::Ok, Icon::Error}, Answer::Ok);

        const QStringList names = resolveAll(dropped);
        QVERIFY(dropFiles(lstCut, names));

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QVERIFY2(!frm->isMinimized(), "the window comes back to the front after a drop");
        QCOMPARE(lstCut->droppedFiles(), names);
        const QString expected = source.isEmpty() ? path("c.txt") : resolve(source);
        QCOMPARE(shownSource(*frm), expected);
        QCOMPARE(itemsOf(lstCut), QStringList{pieceNameFor(expected, 0)});
    }

    void dropOntoJoinList_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("appended"); // empty: refused with the join error
        QTest::addColumn<qint64>("added");
        QTest::newRow("files in drop order, folder and vanished skipped")
            << QStringList{"c.txt", "folder", "gone.bin", "a.bin", "c.txt"} << QStringList{"c.txt", "a.bin", "c.txt"}
            << qint64(3010);
        QTest::newRow("zero-byte file is joined") << QStringList{"empty"} << QStringList{"empty"} << qint64(0);
        QTest::newRow("name past 255 bytes") << QStringList{"long"} << QStringList{"long"} << qint64(2000);
        QTest::newRow("folder alone") << QStringList{"folder"} << QStringList{} << qint64(0);
        QTest::newRow("vanished files only") << QStringList{"gone.bin", "gone.too"} << QStringList{} << qint64(0);
        QTest::newRow("drop naming nothing") << QStringList{} << QStringList{} << qint64(0);
    }
    void dropOntoJoinList()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, appended);
        QFETCH(qint64, added);
        ScriptedMessageBox boxes;
        frm->findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
        // Something already listed: drops go to the end and add to its total.
        addToJoinList(*frm, {path("b.dat")});
        if (appended.isEmpty())
            boxes.expect("エラー", PasteError, {Buttons::Ok, Icon::Error}, Answer::Ok);

        const QStringList names = resolveAll(dropped);
        QVERIFY(dropFiles(lstPaste, names));

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        // Every dropped name stays readable, the rejected ones too, until the next drop.
        QCOMPARE(lstPaste->droppedFiles(), names);
        QCOMPARE(itemsOf(lstPaste), QStringList{path("b.dat")} + resolveAll(appended));
        const QString total = QStringLiteral("ファイルサイズ : ") + groupDigits(10 + added) + QStringLiteral("バイト");
        QCOMPARE(statusPanel(*frm, 1)->text(), groupDigits(1 + appended.size()) + QStringLiteral(" ファイル"));
        QCOMPARE(statusPanel(*frm, 2)->text(), total);
        QCOMPARE(redrawnJoinTotal(*frm), total);
    }

    // A glob (zorvik p.*), a file manager and the add dialog hand over p.1000 before p.101: the
    // pieces of each split go onto the list in number order, in the places they came to, and
    // the other files stay where they came.
    void piecesReachTheJoinListInNumberOrder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("command line") << "command line";
        QTest::newRow("drop") << "drop";
        QTest::newRow("add dialog") << "add dialog";
    }
    void piecesReachTheJoinListInNumberOrder()
    {
        QFETCH(QString, how);
        QTemporaryDir folder;
        const QStringList given{"p.099", "p.100", "p.1000", "p.1001", "p.101", "p.bat", "q.001", "q.000"};
        const QStringList ordered{"p.099", "p.100", "p.101", "p.1000", "p.1001", "p.bat", "q.000", "q.001"};
        QStringList paths;
        for (const QString &name : given) {
            paths << folder.filePath(name);
            QVERIFY(writeFile(paths.last(), name.toUtf8()));
        }
        ScriptedMessageBox boxes;
        frm->findChild<QTabWidget *>("PageControl")->setCurrentIndex(1);
        if (how == "command line")
            frm->openCommandLineFiles(bytesOf(paths));
        else if (how == "drop")
            QVERIFY(dropFiles(lstPaste, paths));
        else
            addToJoinList(*frm, paths);
        QStringList expected;
        for (const QString &name : ordered)
            expected << folder.filePath(name);
        QCOMPARE(itemsOf(lstPaste), expected);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    // A file manager sends a name that is not UTF-8 as its exact bytes, percent-encoded. Qt's
    // text for it is the name of another file here (the look-alike with U+FFFD), which must be
    // neither split nor joined: the drop says which name it refused, and takes the others.
    void undecodableDropsAreRefused_data()
    {
        QTest::addColumn<bool>("ontoSplit");
        QTest::addColumn<bool>("withOther");
        QTest::newRow("split list, alone") << true << false;
        QTest::newRow("split list, before a good file") << true << true;
        QTest::newRow("join list, alone") << false << false;
        QTest::newRow("join list, before a good file") << false << true;
    }
    void undecodableDropsAreRefused()
    {
        QFETCH(bool, ontoSplit);
        QFETCH(bool, withOther);
        QTemporaryDir names;
        const QByteArray folder = QFile::encodeName(names.path());
        const QString lookAlike = names.filePath(QStringLiteral("caf\ufffd.bin"));
        QVERIFY(writeFile(lookAlike, "another file"));
        // The real file by its bytes: through a QString its name would become the look-alike's.
        const int fd = ::open((folder + "/caf\xe9.bin").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        // QTemporaryDir cannot remove a name it cannot hold.
        auto removeRaw = qScopeGuard([&] { ::unlink((folder + "/caf\xe9.bin").constData()); });
        QCOMPARE(::write(fd, "real", 4), ssize_t(4));
        ::close(fd);
        QByteArray uriList = "file://" + folder.toPercentEncoding("/") + "/caf%E9.bin\r\n";
        if (withOther)
            uriList += QUrl::fromLocalFile(path("b.dat")).toEncoded() + "\r\n";

        openSource(*frm, path("c.txt"));
        ScriptedMessageBox boxes;
        boxes.expect("エラー", QStringLiteral("「%1/caf\\xe9.bin」\r\n").arg(names.path()) + undecodableNameReason(),
                     {Buttons::Ok, Icon::Error}, Answer::Ok);
        QVERIFY(dropUriList(ontoSplit ? lstCut : lstPaste, uriList));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        if (ontoSplit) {
            QCOMPARE(shownSource(*frm), withOther ? path("b.dat") : path("c.txt"));
        } else {
            QCOMPARE(itemsOf(lstPaste), withOther ? QStringList{path("b.dat")} : QStringList{});
        }
    }

    // The same name on the command line: the window must not plan the split of the look-alike.
    void undecodableCommandLineNameIsRefused()
    {
        QTemporaryDir names;
        const QByteArray folder = QFile::encodeName(names.path());
        QVERIFY(writeFile(names.filePath(QStringLiteral("bad\ufffd.bin")), QByteArray(3000000, 'l')));
        const QByteArray real = folder + "/bad\xff.bin";
        const int fd = ::open(real.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        auto removeRaw = qScopeGuard([&] { ::unlink(real.constData()); });
        QCOMPARE(::write(fd, QByteArray(5000, 'r').constData(), 5000), ssize_t(5000));
        ::close(fd);

        for (const QList<QByteArray> &given : {QList<QByteArray>{real}, QList<QByteArray>{real, real}}) {
            ScriptedMessageBox boxes;
            boxes.expect("エラー",
                         QStringLiteral("「%1/bad\\xff.bin」\r\n").arg(names.path()) + undecodableNameReason(),
                         {Buttons::Ok, Icon::Error}, Answer::Ok);
            frm->openCommandLineFiles(given);
            QString why;
            QVERIFY2(boxes.verify(&why), qPrintable(why));
            QCOMPARE(lstCut->count(), 0);
            QCOMPARE(itemsOf(lstPaste), QStringList{});
        }
    }

    // Thousands of names that are no file: the box lists what fits on the screen and says how
    // many more there are, so that its OK button stays within reach.
    void manyMissingFilesStillFitOnTheScreen()
    {
        QList<QByteArray> given;
        for (int i = 0; i < 5000; ++i)
            given << QFile::encodeName(path(QStringLiteral("gone%1.bin").arg(i)));
        QtMessageBoxService realBoxes;
        setMessageBoxService(&realBoxes);
        auto restore = qScopeGuard([] { setMessageBoxService(nullptr); });
        QString text;
        QRect box;
        QRect screen;
        bool boxCameUp = false;
        // Dropped with the test, so that the answer never reaches a test that has ended.
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            // Inside the loop of what was opened. It is closed whatever it is, so the call below
            // returns and the test says what went wrong instead of hanging.
            boxCameUp = QTest::qWaitFor(
                [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; });
            if (!boxCameUp) {
                if (QWidget *open = QApplication::activeModalWidget())
                    open->close();
                return;
            }
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            text = shown->text();
            box = shown->frameGeometry();
            screen = shown->screen()->availableGeometry();
            shown->button(QMessageBox::Ok) ? shown->button(QMessageBox::Ok)->click()
                                           : shown->buttons().first()->click();
        });
        frm->openCommandLineFiles(given);
        QVERIFY2(boxCameUp, "the box of the missing files came up");
        QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("指定したファイルが見つかりません。"));
        QCOMPARE(lines.at(1), path("gone0.bin"));
        QCOMPARE(lines.last(), QStringLiteral("…ほか %1 個").arg(5000 - (lines.size() - 2)));
    }

    void joinDropLeavesTheWindowWhereItIs()
    {
        ScriptedMessageBox boxes;
        frm->showMinimized();
        QVERIFY(dropFiles(lstPaste, {path("a.bin")}));
        QVERIFY(frm->isMinimized());
        QCOMPARE(itemsOf(lstPaste), QStringList{path("a.bin")});
    }

    void busyPageRefusesDropsUntilIdle_data()
    {
        QTest::addColumn<bool>("joinPage");
        QTest::newRow("split page") << false;
        QTest::newRow("join page") << true;
    }
    void busyPageRefusesDropsUntilIdle()
    {
        QFETCH(bool, joinPage);
        ScriptedMessageBox boxes; // no box at all: a busy page simply does not take the drag
        FileDropList *list = joinPage ? lstPaste : lstCut;
        FileDropList *other = joinPage ? lstCut : lstPaste;

        // What a running split or join does to its page's list.
        list->setAcceptingDrops(false);
        QVERIFY(!dropFiles(list, {path("a.bin")}));
        QCOMPARE(list->droppedFiles(), QStringList());
        QCOMPARE(shownSource(*frm), QString());
        QCOMPARE(lstPaste->count(), 0);
        // The other page is independent and keeps taking files.
        QVERIFY(dropFiles(other, {path("b.dat")}));

        list->setAcceptingDrops(true);
        QVERIFY(dropFiles(list, {path("a.bin")}));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        if (joinPage)
            QCOMPARE(itemsOf(lstPaste), QStringList{path("a.bin")});
        else
            QCOMPARE(shownSource(*frm), path("a.bin"));
    }

    void joinListTakesDropsAfterSorting()
    {
        ScriptedMessageBox boxes;
        QVERIFY(dropFiles(lstPaste, {path("c.txt"), path("b.dat"), path("a.bin")}));
        lstPaste->setCurrentRow(0);
        child<QPushButton>(*frm, "btnSort")->click();
        QVERIFY(dropFiles(lstPaste, {path("empty")}));
        const QStringList items = itemsOf(lstPaste);
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.last(), path("empty"));
        QCOMPARE(redrawnJoinTotal(*frm), QStringLiteral("ファイルサイズ : 3,015バイト"));
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }

    // "Open with" and "zorvik FILE...": one file is the split source, several the join list; the
    // first piece of a split alone stands for the whole split. A file manager's action says which.
    void filesFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<MainWindow::OpenAs>("openAs");
        QTest::addColumn<QString>("source"); // the split page's source afterwards
        QTest::addColumn<QStringList>("joinList");
        QTest::addColumn<QString>("box"); // expected box text, empty for none
        QTest::addColumn<bool>("joinPageShown");
        const auto guess = MainWindow::OpenAs::Guess;
        const auto split = MainWindow::OpenAs::Split;
        const auto join = MainWindow::OpenAs::Join;
        const QStringList wholeSplit{"s.000", "s.001", "s.002"};
        QTest::newRow("nothing given") << QStringList{} << guess << "" << QStringList{} << "" << false;
        QTest::newRow("one file") << QStringList{"a.bin"} << guess << "a.bin" << QStringList{} << "" << false;
        QTest::newRow("one empty file") << QStringList{"empty"} << guess << "" << QStringList{}
                                        << "ファイルサイズが0バイトなので分割することができません。" << false;
        QTest::newRow("several files") << QStringList{"b.dat", "a.bin", "b.dat"} << guess << ""
                                       << QStringList{"b.dat", "a.bin", "b.dat"} << "" << true;
        QTest::newRow("several, one gone")
            << QStringList{"c.txt", "gone.bin", "a.bin"} << guess << "" << QStringList{"c.txt", "a.bin"}
            << "指定したファイルが見つかりません。\r\n" + path("gone.bin") << true;
        QTest::newRow("first piece: its whole split") << QStringList{"s.000"} << guess << "" << wholeSplit << "" << true;
        QTest::newRow("a later piece is a file to split")
            << QStringList{"s.001"} << guess << "s.001" << QStringList{} << "" << false;
        QTest::newRow("first piece, a gap before a later one")
            << QStringList{"g.000"} << guess << "" << QStringList{}
            << "分割ファイルが欠けています。\r\n" + path("g.001") + "\r\nこの後に " + path("g.002")
                   + " があるので、ここまでで結合すると短いファイルになります。"
            << true;
        QTest::newRow("split asked, first piece") << QStringList{"s.000"} << split << "s.000" << QStringList{} << ""
                                                  << false;
        QTest::newRow("join asked, one file") << QStringList{"a.bin"} << join << "" << QStringList{"a.bin"} << ""
                                              << true;
        QTest::newRow("join asked, first piece") << QStringList{"s.000"} << join << "" << wholeSplit << "" << true;
        QTest::newRow("join asked, pieces in a file manager's order")
            << QStringList{"s.002", "s.000", "s.001"} << join << "" << wholeSplit << "" << true;
    }
    void filesFromTheCommandLine()
    {
        QFETCH(QStringList, files);
        QFETCH(MainWindow::OpenAs, openAs);
        QFETCH(QString, source);
        QFETCH(QStringList, joinList);
        QFETCH(QString, box);
        QFETCH(bool, joinPageShown);
        ScriptedMessageBox boxes;
        if (!box.isEmpty())
            boxes.expect(box.startsWith(QStringLiteral("ファイルサイズ")) ? "注意" : "エラー", box,
                         box.startsWith(QStringLiteral("ファイルサイズ"))
                             ? BoxStyle{platform::Buttons::Ok, platform::Icon::Warning}
                             : BoxStyle{platform::Buttons::Ok, platform::Icon::Error},
                         platform::Answer::Ok);
        frm->openCommandLineFiles(bytesOf(resolveAll(files)), openAs);
        QCOMPARE(frm->findChild<QListWidget *>("lstCut")->count(), source.isEmpty() ? 0 : 1);
        if (!source.isEmpty())
            QCOMPARE(shownSource(*frm), path(source));
        QCOMPARE(itemsOf(lstPaste), resolveAll(joinList));
        auto *pages = frm->findChild<QTabWidget *>("PageControl");
        QCOMPARE(pages->tabText(pages->currentIndex()) == QStringLiteral("結合"), joinPageShown);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }
};

QTEST_MAIN(TestDrops)
#include "test_Drops.moc"
