/*
 * Sends drag events straight to a file list's viewport and checks what the list answers, which
 * names it holds and what its handler gets to see. dragOnto() plays one drag of enter, move and
 * drop, and the dropped() slot records each run of the handler in calls. The signal arrives
 * through the event loop after the drop event has returned, so events must be processed before
 * calls is looked at. Tests that need a handler call listen() themselves, because some check the
 * list with none connected.
 */
#include "components/FileDropList.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTest>

namespace {

// What one run of the handler saw, copied while it ran, since the list may empty or replace its
// names afterwards.
struct DropCall {
    FileDropList *sender = nullptr;
    int x = -1, y = -1;
    bool inClient = false;
    QStringList namesSeen;
};

// The answers to the three events of one drag. dropAction is read whether or not the drop was
// taken, so it means something only when dropAccepted is true.
struct DragOutcome {
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// Drives one whole drag over the list's viewport the way the desktop delivers it: enter, move,
// drop; then lets the handler run unless settle is false.
DragOutcome dragOnto(FileDropList &list, const QMimeData &data, QPoint at = {20, 10},
                     Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction, bool settle = true)
{
    DragOutcome out;
    QWidget *target = list.viewport();
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted flag read afterwards was set while the event was
    // delivered.
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    out.enterAccepted = enter.isAccepted();

    // Sent whatever the answer to the enter was, so the move and drop results are filled in for
    // refused drags too.
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QApplication::sendEvent(target, &move);
    out.moveAccepted = move.isAccepted();

    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    out.dropAccepted = drop.isAccepted();
    out.dropAction = drop.dropAction();

    // One round of events brings the pending handler call. Without it the call is still waiting on
    // return, which the tests with two drops or a deleted list depend on.
    if (settle)
        QCoreApplication::processEvents();
    return out;
}

// The caller owns the result and must keep it until the drag is over, as the drag events only
// point to it. The paths need not exist; they become file URLs in the order given.
QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

} // namespace

class TestFileDropList : public QObject {
    Q_OBJECT

    FileDropList *list = nullptr;
    // In the order the handler ran. The test object outlives every test and data row, so init()
    // empties this each time.
    QList<DropCall> calls;

    // To be called once per test: a second connection would record every drop twice.
    void listen() { connect(list, &FileDropList::filesDropped, this, &TestFileDropList::dropped); }
    void dropped(const QPoint &position, bool inClient)
    {
        // sender() is valid only while a signal is calling this slot. The names are read here too,
        // because a list that does not keep its files is empty again once the handler is done.
        auto *from = qobject_cast<FileDropList *>(sender());
        calls.append({from, position.x(), position.y(), inClient, from ? from->droppedFiles() : QStringList()});
    }

private Q_SLOTS:
    void init()
    {
        list = new FileDropList;
        list->resize(240, 160);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        calls.clear();
    }
    void cleanup()
    {
        // Null when a test has deleted the list itself, which delete accepts.
        delete list;
        list = nullptr;
    }

    // The paths are unsorted and hold a space and Japanese characters, so they match only if the
    // list keeps the drop's order and decodes the URLs fully.
    void namesArriveInDropOrderWithThePoint()
    {
        listen();
        QScopedPointer<QMimeData> data(filesData({"/tmp/b.bin", "/tmp/フォルダ/a b.txt", "/tmp/c"}));
        const DragOutcome out = dragOnto(*list, *data, QPoint(31, 17));

        QVERIFY(out.enterAccepted);
        QVERIFY(out.moveAccepted);
        QVERIFY(out.dropAccepted);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].sender, list);
        QCOMPARE(calls[0].x, 31);
        QCOMPARE(calls[0].y, 17);
        QVERIFY(calls[0].inClient);
        const QStringList expected{"/tmp/b.bin", "/tmp/フォルダ/a b.txt", "/tmp/c"};
        QCOMPARE(calls[0].namesSeen, expected);
        QCOMPARE(list->droppedFiles(), expected);
    }

    // A drag source told that its data was moved may remove the originals, so a move on offer is
    // passed over for a copy or a link, and refused when it is all there is.
    void dropIsTakenAsACopyNeverAMove_data()
    {
        QTest::addColumn<int>("offered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("action");
        QTest::newRow("copy or move offered: copy")
            << int(Qt::CopyAction | Qt::MoveAction) << true << int(Qt::CopyAction);
        QTest::newRow("link or move offered: link")
            << int(Qt::LinkAction | Qt::MoveAction) << true << int(Qt::LinkAction);
        QTest::newRow("only move offered: refused") << int(Qt::MoveAction) << false << int(Qt::IgnoreAction);
    }
    void dropIsTakenAsACopyNeverAMove()
    {
        QFETCH(int, offered);
        QFETCH(bool, accepted);
        QFETCH(int, action);
        listen();
        QScopedPointer<QMimeData> data(filesData({"/tmp/x"}));
        const DragOutcome out = dragOnto(*list, *data, {20, 10}, Qt::DropActions(offered));
        QCOMPARE(out.enterAccepted, accepted);
        QCOMPARE(out.dropAccepted, accepted);
        // A refused event has no meaningful action to compare.
        if (accepted)
            QCOMPARE(int(out.dropAction), action);
        QCOMPARE(calls.size(), accepted ? 1 : 0);
    }

    void refusedDrags_data()
    {
        QTest::addColumn<QString>("kind");
        // The text looks like a path but comes without a URL, so it does not count as a file.
        QTest::newRow("plain text") << "text";
        QTest::newRow("web addresses only") << "remote";
        QTest::newRow("list not accepting drops") << "closed";
    }
    void refusedDrags()
    {
        QFETCH(QString, kind);
        listen();
        QMimeData data;
        if (kind == "text") {
            data.setText("/tmp/x");
        } else if (kind == "remote") {
            data.setUrls({QUrl("https://example.org/a.bin"), QUrl("sftp://host/b.bin")});
        } else {
            data.setUrls({QUrl::fromLocalFile("/tmp/x")});
            list->setAcceptingDrops(false);
        }
        // Names of an earlier drop must survive a refused one.
        list->setAcceptingDrops(true);
        QScopedPointer<QMimeData> earlier(filesData({"/tmp/earlier"}));
        dragOnto(*list, *earlier);
        // The earlier drop ran the handler as well; without this the check for no calls would fail
        // on it.
        calls.clear();
        if (kind == "closed")
            list->setAcceptingDrops(false);

        const DragOutcome out = dragOnto(*list, data);
        QVERIFY(!out.enterAccepted);
        QVERIFY(!out.moveAccepted);
        QVERIFY(!out.dropAccepted);
        QVERIFY(calls.isEmpty());
        QCOMPARE(list->droppedFiles(), QStringList{"/tmp/earlier"});
    }

    // The list has to decide anew at each event: an accepted enter does not carry over to the move
    // and drop once drops are switched off.
    void listClosedDuringADragRefusesTheDrop()
    {
        listen();
        QScopedPointer<QMimeData> data(filesData({"/tmp/x"}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());

        list->setAcceptingDrops(false);
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QVERIFY(!move.isAccepted());
        QDropEvent drop(QPointF(6, 6), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(list->viewport(), &drop);
        // A wrongly queued handler call would show only after the event loop has run.
        QCoreApplication::processEvents();
        QVERIFY(!drop.isAccepted());
        QVERIFY(calls.isEmpty());
        QVERIFY(list->droppedFiles().isEmpty());
    }

    // One local file is enough for the drop to be taken, while a drag of remote addresses alone is
    // refused.
    void remoteEntriesAreLeftOutOfAMixedDrop()
    {
        listen();
        QMimeData data;
        data.setUrls({QUrl("https://example.org/a.bin"), QUrl::fromLocalFile("/tmp/local.bin")});
        QVERIFY(dragOnto(*list, data).dropAccepted);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(list->droppedFiles(), QStringList{"/tmp/local.bin"});
    }

    // A URL list with nothing in it is not the same as one with only remote entries: the drop is
    // accepted, the earlier names go and the handler runs with none.
    void emptyFileListStillReachesTheHandler()
    {
        listen();
        QScopedPointer<QMimeData> earlier(filesData({"/tmp/earlier"}));
        dragOnto(*list, *earlier);
        calls.clear();

        QMimeData empty;
        empty.setUrls({});
        QVERIFY(dragOnto(*list, empty).dropAccepted);
        QCOMPARE(calls.size(), 1);
        QVERIFY(calls[0].namesSeen.isEmpty());
        QVERIFY(list->droppedFiles().isEmpty());
    }

    void keepFilesDecidesWhatStaysAfterTheHandler_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("withHandler");
        QTest::newRow("kept, with handler") << true << true;
        QTest::newRow("kept, no handler") << true << false;
        QTest::newRow("not kept, with handler") << false << true;
        QTest::newRow("not kept, no handler") << false << false;
    }
    // Without keeping, the names last just long enough for the handler: it sees both paths, and
    // the list is empty when dragOnto() returns. They must go even when no handler is connected.
    void keepFilesDecidesWhatStaysAfterTheHandler()
    {
        QFETCH(bool, keep);
        QFETCH(bool, withHandler);
        list->setKeepFiles(keep);
        if (withHandler)
            listen();

        QScopedPointer<QMimeData> first(filesData({"/tmp/1", "/tmp/2"}));
        QVERIFY(dragOnto(*list, *first).dropAccepted);
        // value(0) gives an empty record if the handler never ran, so the comparison fails instead
        // of reading past the end.
        if (withHandler)
            QCOMPARE(calls.value(0).namesSeen, QStringList({"/tmp/1", "/tmp/2"}));
        QCOMPARE(list->droppedFiles(), keep ? QStringList({"/tmp/1", "/tmp/2"}) : QStringList());

        // The next drop starts from an empty list: nothing of the first one is left over.
        QScopedPointer<QMimeData> second(filesData({"/tmp/3"}));
        QVERIFY(dragOnto(*list, *second).dropAccepted);
        QCOMPARE(list->droppedFiles(), keep ? QStringList({"/tmp/3"}) : QStringList());
    }

    // The second drop arrives before the first handler call runs, so each call must bring back the
    // names of its own drop and not the latest ones.
    void twoDropsBeforeTheHandlerRunsEachSeeTheirOwnNames()
    {
        listen();
        QScopedPointer<QMimeData> first(filesData({"/tmp/first"}));
        QScopedPointer<QMimeData> second(filesData({"/tmp/second"}));
        for (QMimeData *data : {first.data(), second.data()})
            QVERIFY(dragOnto(*list, *data, {5, 5}, Qt::CopyAction, false).dropAccepted);
        QVERIFY(calls.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].namesSeen, QStringList{"/tmp/first"});
        QCOMPARE(calls[1].namesSeen, QStringList{"/tmp/second"});
    }

    // Each of the 40 folders adds 30 or 31 bytes in UTF-8: nine characters of three bytes, a
    // slash, an underscore and the number. With both ends the path has 1260 bytes.
    void longNamesAreKeptWhole()
    {
        listen();
        QString path = "/tmp";
        for (int i = 0; i < 40; ++i)
            path += QStringLiteral("/長いフォルダの名前_%1").arg(i);
        path += "/最後のファイル.bin";
        QVERIFY(path.toUtf8().size() > 1000);
        QScopedPointer<QMimeData> data(filesData({path}));
        QVERIFY(dragOnto(*list, *data).dropAccepted);
        QCOMPARE(list->droppedFiles(), QStringList{path});
    }

    void stillADropTargetAfterSorting()
    {
        listen();
        list->addItems({"c", "a", "b"});
        list->sortItems();
        list->setSortingEnabled(true);
        list->setSortingEnabled(false);
        // Shows that the sort really took place before the drop is tried.
        QCOMPARE(list->item(0)->text(), QString("a"));
        QScopedPointer<QMimeData> data(filesData({"/tmp/after-sort"}));
        const DragOutcome out = dragOnto(*list, *data);
        QVERIFY(out.enterAccepted);
        QVERIFY(out.dropAccepted);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(list->droppedFiles(), QStringList{"/tmp/after-sort"});
    }

    // The drop is taken but its handler call is still pending when the list is deleted; the call
    // has to vanish with the list.
    void handlerGoneWithTheListRunsNothing()
    {
        listen();
        QScopedPointer<QMimeData> data(filesData({"/tmp/x"}));
        QVERIFY(dragOnto(*list, *data, {5, 5}, Qt::CopyAction, false).dropAccepted);
        delete list;
        list = nullptr;
        QCoreApplication::processEvents();
        QVERIFY(calls.isEmpty());
    }
};

QTEST_MAIN(TestFileDropList)
#include "test_FileDropList.moc"
