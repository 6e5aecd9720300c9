#include "platform/QtMessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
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
};

QTEST_MAIN(TestQtMessageBox)
#include "test_QtMessageBox.moc"
