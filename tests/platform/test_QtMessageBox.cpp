#include "platform/QtMessageBox.h"
#include "platform/WinConsts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTest>

using namespace platform;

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
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            lineHeight = QFontMetrics(label->font()).lineSpacing();
            labelHeight = label->height();
            box = shown->frameGeometry();
            shown->buttons().first()->click();
        });
        QCOMPARE(boxes.show(text, QStringLiteral("確認"), MB_ICONINFORMATION | MB_OK), IDOK);
        const int lines = int(text.count(QStringLiteral("\r\n"))) + 1;
        if (fitsOnALine)
            QVERIFY2(labelHeight < (lines + 1) * lineHeight, qPrintable(QString::number(labelHeight)));
        QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().width() >= box.width());
    }

    // Enter takes the first button, unless the box asks for its second: a question whose yes
    // would do what it warns about is not answered by habit.
    void enterTakesTheDefaultButton_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes first") << unsigned(MB_ICONQUESTION | MB_YESNO) << int(IDYES);
        QTest::newRow("no asked for") << unsigned(MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) << int(IDNO);
    }
    void enterTakesTheDefaultButton()
    {
        QFETCH(unsigned, flags);
        QFETCH(int, answer);
        QtMessageBoxService boxes;
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        });
        QCOMPARE(boxes.show(QStringLiteral("?"), QStringLiteral("確認"), flags), answer);
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "test_QtMessageBox.moc"
