#include "platform/QtMessageBox.h"
#include "platform/QtWindowPlacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTest>

#include <functional>

using namespace platform;

namespace {

// Acts on the box that show() puts up, from inside show()'s own event loop, and makes sure that
// loop ends. act gets the box once it is the active modal window and returns why the box is
// wrong, or nothing; a box it leaves open is closed after it. A check that fails there must not
// be a QVERIFY: that would leave only act, and show() would wait for a click until Qt's watchdog
// ended the whole test. The test function looks at failure() once show() has returned.
class WhenBoxShows {
public:
    explicit WhenBoxShows(std::function<QString(QMessageBox *)> act) : m_act(std::move(act))
    {
        m_waited.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    QString failure() const { return m_failure; }

private:
    void look()
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_timer.stop();
            m_failure = m_act(box);
            if (box->isVisible())
                box->done(QDialog::Rejected);
            return;
        }
        if (m_waited.elapsed() < 5000)
            return;
        m_timer.stop();
        m_failure = QStringLiteral("no message box became the active modal window");
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                box->done(QDialog::Rejected);
        }
    }

    std::function<QString(QMessageBox *)> m_act;
    QTimer m_timer;
    QElapsedTimer m_waited;
    QString m_failure;
};

// The message boxes on the screen now.
QList<QMessageBox *> shownBoxes()
{
    QList<QMessageBox *> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            shown << box;
    }
    return shown;
}

// A main window with two pages, each a list, as the program's: Ctrl+Tab switches the pages when
// the focus is in one of them.
struct PagedWindow {
    QMainWindow window;
    QTabWidget *pages = new QTabWidget;
    QListWidget *lists[2] = {new QListWidget, new QListWidget};

    PagedWindow()
    {
        pages->addTab(lists[0], QStringLiteral("分割"));
        pages->addTab(lists[1], QStringLiteral("結合"));
        window.setCentralWidget(pages);
        window.resize(400, 300);
        setMainWindow(&window);
    }
};

} // namespace

class TestQtMessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Japanese has no spaces, and Qt's narrow wrap broke its lines in the middle of a word. The
    // box is as wide as its longest line, so the text breaks only at its own line breaks, and a
    // line too long for any box still leaves the box on the screen.
    void textBreaksOnlyWhereItsLinesEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fitsOnALine");
        QTest::newRow("batch file done") << QStringLiteral(
            "バッチファイルを作成しました。\r\n作成したバッチファイルと分割したファ"
            "イルを同じフォルダに置いて実行すればファイルを結合できます。")
                                         << true;
        QTest::newRow("one line longer than any box") << QString(400, QChar(0x5206)) << false;
    }
    void textBreaksOnlyWhereItsLinesEnd()
    {
        QFETCH(QString, text);
        QFETCH(bool, fitsOnALine);
        QtMessageBoxService boxes;
        int lineHeight = 0;
        int labelHeight = 0;
        QRect box;
        const WhenBoxShows answer([&](QMessageBox *shown) {
            auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            if (!label)
                return QStringLiteral("the box has no text label");
            lineHeight = QFontMetrics(label->font()).lineSpacing();
            labelHeight = label->height();
            box = shown->frameGeometry();
            shown->buttons().first()->click();
            return QString();
        });
        const Answer answered =
            boxes.show(text, QStringLiteral("確認"), Buttons::Ok, Icon::Information, DefaultButton::First);
        QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
        QCOMPARE(answered, Answer::Ok);
        const int lines = int(text.count(QStringLiteral("\r\n"))) + 1;
        if (fitsOnALine)
            QVERIFY2(labelHeight < (lines + 1) * lineHeight, qPrintable(QString::number(labelHeight)));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().width() >= box.width());
    }

    // Enter takes the first button, unless the box asks for its second: a question whose yes
    // would do what it warns about is not answered by habit.
    void enterTakesTheDefaultButton_data()
    {
        QTest::addColumn<DefaultButton>("defaultButton");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("yes first") << DefaultButton::First << Answer::Yes;
        QTest::newRow("no asked for") << DefaultButton::Second << Answer::No;
    }
    void enterTakesTheDefaultButton()
    {
        QFETCH(DefaultButton, defaultButton);
        QFETCH(Answer, answer);
        QtMessageBoxService boxes;
        const WhenBoxShows pressEnter([](QMessageBox *shown) {
            QTest::keyClick(shown, Qt::Key_Return);
            return shown->isVisible() ? QStringLiteral("Enter left the box open") : QString();
        });
        const Answer answered =
            boxes.show(QStringLiteral("?"), QStringLiteral("確認"), Buttons::YesNo, Icon::Question, defaultButton);
        QVERIFY2(pressEnter.failure().isEmpty(), qPrintable(pressEnter.failure()));
        QCOMPARE(answered, answer);
    }

    // Esc answers only where the box offers a choice that cancels; a Yes/No question waits for
    // Yes or No (the overwrite question, answered No by Esc, stopped the split).
    void escapeAnswersOnlyWhereTheBoxCancels_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<bool>("escapeCloses");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("OK") << Buttons::Ok << true << Answer::Ok;
        QTest::newRow("OK and Cancel") << Buttons::OkCancel << true << Answer::Cancel;
        QTest::newRow("Yes and No: Esc does nothing") << Buttons::YesNo << false << Answer::Yes;
    }
    void escapeAnswersOnlyWhereTheBoxCancels()
    {
        QFETCH(Buttons, buttons);
        QFETCH(bool, escapeCloses);
        QFETCH(Answer, answer);
        QtMessageBoxService boxes;
        const WhenBoxShows pressEscape([&](QMessageBox *shown) {
            QTest::keyClick(shown, Qt::Key_Escape);
            QTest::qWait(50);
            if (shown->isVisible() == escapeCloses)
                return escapeCloses ? QStringLiteral("Esc left the box open") : QStringLiteral("Esc closed the box");
            if (shown->isVisible())
                shown->buttons().constFirst()->click();
            return QString();
        });
        const Answer answered =
            boxes.show(QStringLiteral("?"), QStringLiteral("確認"), buttons, Icon::Question, DefaultButton::First);
        QVERIFY2(pressEscape.failure().isEmpty(), qPrintable(pressEscape.failure()));
        QCOMPARE(answered, answer);
    }

    // A box due while another is up (a split's end while "cannot close" is shown) waits until
    // that one is answered, and then comes up: never one over the other, none left behind.
    void laterBoxWaitsForTheShownOne()
    {
        QtMessageBoxService boxes;
        QStringList answeredInOrder;
        int mostAtOnce = 0;
        int pollsWithFirst = 0;
        bool secondAsked = false;
        Answer second = Answer::Cancel;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            const QList<QMessageBox *> shown = shownBoxes();
            mostAtOnce = qMax(mostAtOnce, int(shown.size()));
            // One over the other: answered, the latest first, so that the test can end.
            if (shown.size() > 1) {
                for (qsizetype i = shown.size() - 1; i >= 0; --i)
                    shown.at(i)->buttons().constFirst()->click();
                poll.stop();
            }
            if (shown.size() != 1)
                return;
            QMessageBox *box = shown.first();
            if (box->text() == QLatin1String("first")) {
                if (!secondAsked) {
                    secondAsked = true;
                    QTimer::singleShot(0, this, [&] {
                        second = boxes.show(QStringLiteral("second"), QStringLiteral("確認"), Buttons::YesNo,
                                            Icon::Question, DefaultButton::First);
                    });
                }
                // Time enough for the second box to come up over the first, if it would.
                if (++pollsWithFirst < 20)
                    return;
            }
            answeredInOrder << box->text();
            box->buttons().constFirst()->click();
            if (box->text() == QLatin1String("second"))
                poll.stop();
        });
        poll.start();
        QTimer::singleShot(10000, &poll, &QTimer::stop);
        const Answer first =
            boxes.show(QStringLiteral("first"), QStringLiteral("エラー"), Buttons::Ok, Icon::Error, DefaultButton::First);
        QCOMPARE(mostAtOnce, 1);
        QCOMPARE(answeredInOrder, QStringList({"first", "second"}));
        QCOMPARE(first, Answer::Ok);
        QCOMPARE(second, Answer::Yes);
        QVERIFY(shownBoxes().isEmpty());
    }

    // After a box the focus is back in the main window where it was, so that keys such as
    // Ctrl+Tab work at once; also when the window that was in front (a progress dialog) is gone
    // by the time the box closes.
    void focusComesBackToTheMainWindow_data()
    {
        QTest::addColumn<bool>("progressGone");
        QTest::newRow("from the main window") << false;
        QTest::newRow("the progress dialog went away") << true;
    }
    void focusComesBackToTheMainWindow()
    {
        QFETCH(bool, progressGone);
        PagedWindow main;
        main.window.show();
        main.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main.window));
        main.lists[0]->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), main.lists[0]);
        if (progressGone) {
            auto *progress = new QDialog(&main.window);
            auto *abort = new QPushButton(QStringLiteral("中止(&A)"), progress);
            progress->show();
            progress->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(progress));
            abort->setFocus();
            delete progress;
        }
        QtMessageBoxService boxes;
        const WhenBoxShows pressEnter([](QMessageBox *shown) {
            QTest::keyClick(shown, Qt::Key_Return);
            return QString();
        });
        boxes.show(QStringLiteral("完了"), QStringLiteral("確認"), Buttons::Ok, Icon::Information, DefaultButton::First);
        QVERIFY2(pressEnter.failure().isEmpty(), qPrintable(pressEnter.failure()));
        QTRY_COMPARE(QApplication::activeWindow(), &main.window);
        QTRY_COMPARE(QApplication::focusWidget(), main.lists[0]);
        QTest::keyClick(main.window.windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(main.pages->currentIndex(), 1);
    }

    // A line too long for any box breaks after a comma or full stop, not inside a word.
    void longLineBreaksAfterPunctuation()
    {
        QtMessageBoxService boxes;
        const QString sentence = QStringLiteral("削除するか、別のフォルダを指定してください。");
        QString text;
        for (int i = 0; i < 8; ++i)
            text += sentence;
        QString shownText;
        const WhenBoxShows look([&](QMessageBox *shown) {
            shownText = shown->text();
            shown->buttons().constFirst()->click();
            return QString();
        });
        boxes.show(text, QStringLiteral("エラー"), Buttons::Ok, Icon::Error, DefaultButton::First);
        QVERIFY2(look.failure().isEmpty(), qPrintable(look.failure()));
        const QStringList lines = shownText.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() > 1, qPrintable(shownText));
        for (const QString &line : lines)
            QVERIFY2(line.endsWith(QChar(0x3001)) || line.endsWith(QChar(0x3002)), qPrintable(line));
        QCOMPARE(lines.join(QString()), text);
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "test_QtMessageBox.moc"
