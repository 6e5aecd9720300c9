/*
 * Runs the split and join progress dialogs through the same tests, once for a "split" row and once
 * for a "join" row. make() builds the dialog for the row around a thread that is never started, so
 * a stop request seen on that thread came through the dialog. The tests then drive the window by
 * keys, clicks, close requests and ProgressView calls, and compare its state with the texts of the
 * row.
 */
#include "app/SplitProgressDialog.h"
#include "app/JoinProgressDialog.h"

#include "platform/WorkerThread.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Never started: the dialogs only ever call requestStop on it.
class IdleThread : public platform::WorkerThread {
protected:
    void run() override {}
};

// Views of a single dialog object: window owns it, and the other pointers are borrowed and dangle
// once window is destroyed.
struct Dialog {
    std::unique_ptr<QDialog> window;
    platform::ProgressView *form = nullptr;
    QLabel *label = nullptr;
    QPushButton *button = nullptr;
};

template <typename T>
Dialog make(platform::WorkerThread *thread)
{
    auto *dialog = new T(thread);
    // The one pointer converts to both QDialog and ProgressView, so T must derive from both.
    // findChild goes by object name and gives null when no child of that type has it.
    return Dialog{std::unique_ptr<QDialog>(dialog), dialog, dialog->template findChild<QLabel *>("lblMessage"),
                  dialog->template findChild<QPushButton *>("btnAbort")};
}

Dialog make(const QString &kind, platform::WorkerThread *thread)
{
    // Any kind other than "split" yields the join dialog.
    return kind == QLatin1String("split") ? make<SplitProgressDialog>(thread) : make<JoinProgressDialog>(thread);
}

void addKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("aborting");
    QTest::newRow("split") << "split"
                           << "分割"
                           << "ファイルを分割しています..."
                           << "ファイルの分割を中断しています...";
    QTest::newRow("join") << "join"
                          << "結合"
                          << "ファイルを結合しています..."
                          << "ファイルの結合を中断しています...";
}

} // namespace

class TestProgressDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutAndTexts_data() { addKinds(); }
    void layoutAndTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(QString, running);
        // Declared before the dialog, so it is destroyed after the dialog that was given its
        // address.
        IdleThread thread;
        Dialog d = make(kind, &thread);
        d.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.window.get()));

        QCOMPARE(d.window->windowTitle(), caption);
        QCOMPARE(d.label->text(), running);
        QCOMPARE(d.button->text(), QStringLiteral("中止(&A)"));
        QCOMPARE(d.window->size(), QSize(313, 74));
        QCOMPARE(d.window->minimumSize(), d.window->maximumSize()); // not resizable
        QCOMPARE(d.label->pos(), QPoint(16, 12));
        // Centred across the width: (313 - 75) / 2 = 119.
        QCOMPARE(d.button->geometry(), QRect(119, 36, 75, 25));
        QVERIFY(!d.window->isModal());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.button));
    }

    void abortRequestsTheStop_data() { addKinds(); }
    void abortRequestsTheStop()
    {
        QFETCH(QString, kind);
        QFETCH(QString, running);
        QFETCH(QString, aborting);
        // A fresh thread and dialog for each way, so a stop requested by one cannot satisfy the
        // check for the next.
        for (const QString &how : {QStringLiteral("Esc"), QStringLiteral("Enter"), QStringLiteral("click twice")}) {
            IdleThread thread;
            Dialog d = make(kind, &thread);
            d.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.window.get()));
            QCOMPARE(d.label->text(), running);
            if (how == QLatin1String("Esc")) {
                // QDialog by default hides on Escape; here the key must count as an abort and
                // leave the window up.
                QTest::keyClick(d.window.get(), Qt::Key_Escape);
            } else if (how == QLatin1String("Enter")) {
                QTest::keyClick(d.window.get(), Qt::Key_Return);
            } else {
                QTest::mouseClick(d.button, Qt::LeftButton);
                // The second click finds the button still enabled and must leave the same state as
                // a single one.
                QTest::mouseClick(d.button, Qt::LeftButton);
            }
            QVERIFY2(thread.stopRequested(), qPrintable(how));
            QCOMPARE(d.label->text(), aborting);
            // The whole text stays readable, whichever font stood in.
            QVERIFY2(d.label->width() >= d.label->sizeHint().width(), qPrintable(how));
            QVERIFY2(d.window->isVisible(), qPrintable(how));
            QVERIFY(d.button->isEnabled());
        }
    }

    void closingIsRefusedAndDoesNotStopTheWorker_data() { addKinds(); }
    void closingIsRefusedAndDoesNotStopTheWorker()
    {
        QFETCH(QString, kind);
        QFETCH(QString, running);
        IdleThread thread;
        Dialog d = make(kind, &thread);
        d.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.window.get()));
        // The close box and Alt+F4 both end in a close request.
        QVERIFY(!d.window->close());
        QVERIFY(d.window->isVisible());
        // Unlike Escape, a close request must not count as an abort.
        QVERIFY(!thread.stopRequested());
        QCOMPARE(d.label->text(), running);
    }

    // What a worker does around its message boxes.
    void workerHidesAndShowsIt_data() { addKinds(); }
    void workerHidesAndShowsIt()
    {
        QFETCH(QString, kind);
        IdleThread thread;
        Dialog d = make(kind, &thread);
        // The first show also goes through ProgressView, so the position noted next is the one a
        // worker's call produces.
        d.form->showAfterQuestion();
        QVERIFY(d.window->isVisible());
        const QPoint placed = d.window->pos();
        d.form->hideForQuestion();
        QVERIFY(!d.window->isVisible());
        d.form->showAfterQuestion();
        QVERIFY(d.window->isVisible());
        QCOMPARE(d.window->pos(), placed);
    }
};

// Supplies the main function with the QApplication that widgets need.
QTEST_MAIN(TestProgressDialogs)
#include "test_ProgressDialogs.moc"
