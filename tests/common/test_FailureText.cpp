#include "common/FailureText.h"
#include "common/Texts.h"
#include "platform/Paths.h"
#include "Scripted.h"

#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>

using platform::Failure;

Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(BoxLayout)

// The one place where a failure becomes words: the texts users know depend on its separators,
// on the file standing where each front end puts it, and on a missing part leaving no stray
// separator behind.
class TestFailureText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wording_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<BoxLayout>("layout");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("line");
        const QString what = QStringLiteral("書き込めませんでした。");
        const QString path = QStringLiteral("/d/a.000");
        const QString why = QString::fromLocal8Bit(std::strerror(ENOSPC));
        const QString own = QStringLiteral("元のファイルは壊れています。");
        QTest::newRow("split box") << Failure{what, path, ENOSPC} << BoxLayout::OwnLines
                                   << what + "\r\n" + path + "\r\n" + why << what + ": " + path + ": " + why;
        // The join's boxes name the file beside a phrase, and below a whole sentence: a colon
        // right after a full stop reads as a slip.
        const QString phrase = QStringLiteral("書き込めなかったファイル");
        QTest::newRow("join box, a phrase") << Failure{phrase, path, ENOSPC} << BoxLayout::FileBesideWhat
                                            << phrase + " : " + path + "\r\n" + why
                                            << phrase + ": " + path + ": " + why;
        QTest::newRow("join box, a sentence") << Failure{what, path, ENOSPC} << BoxLayout::FileBesideWhat
                                              << what + "\r\n" + path + "\r\n" + why
                                              << what + ": " + path + ": " + why;
        // The window keeps its fixed text where the user knows the file; the terminal names it.
        QTest::newRow("fixed box") << Failure{what, path, ENOSPC} << BoxLayout::FixedText << what
                                   << what + ": " + path + ": " + why;
        QTest::newRow("fixed box with the program's reason") << Failure{what, path, 0, own} << BoxLayout::FixedText
                                                             << what + "\r\n" + own << what + ": " + path + ": " + own;
        // The system's reason first, then the program's; its own line breaks stay lines in a
        // box and become separators on a terminal line.
        QTest::newRow("both reasons") << Failure{what, path, ENOSPC, own + "\r\n" + own} << BoxLayout::FileBesideWhat
                                      << what + "\r\n" + path + "\r\n" + why + "\r\n" + own + "\r\n" + own
                                      << what + ": " + path + ": " + why + ": " + own + ": " + own;
        QTest::newRow("no file") << Failure{what, QString(), ENOSPC} << BoxLayout::FileBesideWhat << what + "\r\n" + why
                                 << what + ": " + why;
        QTest::newRow("nothing but what") << Failure{what} << BoxLayout::OwnLines << what << what;
    }
    void wording()
    {
        QFETCH(Failure, failure);
        QFETCH(BoxLayout, layout);
        QFETCH(QString, box);
        QFETCH(QString, line);
        QCOMPARE(boxText(failure, layout), box);
        QCOMPARE(lineText(failure), line);
    }

    // A terminal quotes a name as the shell would; the window shows it as it is.
    void terminalQuotesTheFile()
    {
        const Failure failure{QStringLiteral("できませんでした。"), QStringLiteral("a b"), ENOENT};
        platform::setNameStyle(platform::NameStyle::ShellQuoted);
        const auto asIs = qScopeGuard([] { platform::setNameStyle(platform::NameStyle::AsIs); });
        QVERIFY2(lineText(failure).contains(QStringLiteral(": 'a b': ")), qPrintable(lineText(failure)));
    }

    // The box's kind follows the failure: a warning for a request that cannot be done as asked,
    // an error otherwise.
    void boxKindFollowsTheFailure()
    {
        ScriptedMessageBox boxes;
        boxes.expect(texts::CaptionError, texts::TooManyPieces, {platform::Buttons::Ok, platform::Icon::Error},
                     platform::Answer::Ok);
        boxes.expect(texts::CaptionWarning, texts::SourceEmpty, {platform::Buttons::Ok, platform::Icon::Warning},
                     platform::Answer::Ok);
        showFailureBox(Failure{texts::TooManyPieces}, BoxLayout::FixedText);
        showFailureBox(Failure{texts::SourceEmpty, QStringLiteral("/x"), 0, QString(), true}, BoxLayout::FixedText);
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(TestFailureText)
#include "test_FailureText.moc"
