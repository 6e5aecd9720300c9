/*
 * Checks names as raw bytes, as text for the screen and as paths the kernel resolves. The first
 * two tests are plain tables; the last two build real folders, partly with system calls, because a
 * byte sequence that is not UTF-8 cannot be passed through a QString. Two tests change state of
 * the whole process, the name style and the current folder, and put it back through scope guards,
 * which also run when a failed check leaves the method early.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

class TestPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exactAndEscaped_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("report.doc") << true << "report.doc";
        QTest::newRow("Japanese") << QByteArray("表.txt") << true << "表.txt";
        // The three bytes are the correct UTF-8 form of U+FFFD. Finding that character in the
        // decoded text is therefore no proof of a broken name; the bytes themselves must be
        // examined.
        QTest::newRow("a real U+FFFD is a valid name") << QByteArray("r\xef\xbf\xbd") << true << "r\ufffd";
        // A hex escape in a C++ literal runs on as long as hex digits follow; here the dot ends
        // it.
        QTest::newRow("Latin-1 e acute") << QByteArray("caf\xe9.bin") << false << "caf\\xe9.bin";
        // The second byte, 0x5c, is an ordinary backslash in ASCII. It stays single and unescaped,
        // so only 0x95 is written as a code.
        QTest::newRow("Shift_JIS bytes") << QByteArray("\x95\x5c.txt") << false << "\\x95\\.txt";
        // C0 AF would spell a slash in two bytes, which UTF-8 forbids. Both bytes are escaped, one
        // by one.
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << false << "a\\xc0\\xaf";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false << "\\xed\\xa0\\x80";
        // E3 announces three bytes but the name ends after two, so the check must not read past
        // the end.
        QTest::newRow("cut-off sequence at the end") << QByteArray("x\xe3\x81") << false << "x\\xe3\\x81";
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false << "\\xf4\\x90\\x80\\x80";
    }
    void exactAndEscaped()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, exact);
        QFETCH(QString, shown);
        QCOMPARE(isExactName(raw), exact);
        QCOMPARE(escapedName(raw), shown);
    }

    // Only a name that Qt could have made out of other bytes in the same folder is suspect.
    // Names in a terminal's messages, quoted as a POSIX shell reads them back: a name can neither
    // steer the terminal nor split a line, and an empty one still shows.
    void shellQuoted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "report.000"
                               << "report.000";
        QTest::newRow("path") << "out/report.000"
                              << "out/report.000";
        QTest::newRow("Japanese") << "報告書.doc"
                                  << "報告書.doc";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("blank") << "my file"
                               << "'my file'";
        QTest::newRow("shell character") << "a$b"
                                         << "'a$b'";
        // Double quotes are enough while nothing inside them means something to the shell.
        QTest::newRow("single quote alone") << "it's"
                                            << "\"it's\"";
        // With a dollar sign double quotes no longer protect the text. It goes into single quotes,
        // and the quote within is written by closing them, adding an escaped quote and opening
        // them again.
        QTest::newRow("single quote and a dollar") << "it's $5"
                                                   << "'it'\\''s $5'";
        // A hash starts a comment only at the beginning of a word, hence no quotes in the next
        // row.
        QTest::newRow("hash at the start") << "#1"
                                           << "'#1'";
        QTest::newRow("hash inside") << "a#1"
                                     << "a#1";
        // The quoted text is closed, the control character gets a $'...' piece of its own, and the
        // rest is quoted anew.
        QTest::newRow("newline") << "a\nb"
                                 << "'a'$'\\n''b'";
        QTest::newRow("escape sequence") << "a\033[31m"
                                         << "'a'$'\\033''[31m'";
        // With nothing before the control character an empty pair of quotes still comes first; at
        // the end of a name, as in the next row, none is added.
        QTest::newRow("control first") << "\033x"
                                       << "''$'\\033''x'";
        QTest::newRow("control last") << "a\t"
                                      << "'a'$'\\t'";
        // Neighbouring control characters share one piece.
        QTest::newRow("two controls") << "\r\n"
                                      << "''$'\\r\\n'";
        // Escapes are made from the UTF-8 bytes, not the code point: U+009B is C2 9B, in octal 302
        // 233.
        QTest::newRow("C1 control") << QStringLiteral("a\u009bb") << "'a'$'\\302\\233''b'";
        QTest::newRow("right-to-left override") << QStringLiteral("a\u202eb") << "'a'$'\\342\\200\\256''b'";
    }
    void shellQuoted()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The namespace is spelled out because the test method has the same name and would hide
        // the function.
        QCOMPARE(platform::shellQuoted(name), shown);
        // The windows show names as they are.
        QCOMPARE(platform::shownName(name), name);
        platform::setNameStyle(platform::NameStyle::ShellQuoted);
        const auto asIs = qScopeGuard([] { platform::setNameStyle(platform::NameStyle::AsIs); });
        QCOMPARE(platform::shownName(name), shown);
        // A null string stays without quotes, whereas the empty but not null string of the "empty"
        // row gives ''. The two compare equal, so only isNull tells them apart.
        QCOMPARE(platform::shownName(QString()), QString());
    }

    void lookAlikes()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("plain/r\ufffd.bin")));
        QVERIFY(QDir().mkdir(QFile::decodeName(folder + "/d\xef\xbf\xbd")));
        // The byte E9 alone decodes to U+FFFD too, so this folder and the one made just before
        // look the same to Qt.
        QCOMPARE(::mkdir((folder + "/d\xe9").constData(), 0755), 0);
        // QTemporaryDir clears up by decoded names and cannot reach this folder. The guard is
        // declared after dir and so runs before its clean-up.
        auto removeRaw = qScopeGuard([&] { ::rmdir((folder + "/d\xe9").constData()); });

        // A marker that shows that a negative answer leaves the output alone.
        QString shown = QStringLiteral("untouched");
        QVERIFY(!hasLookAlike(dir.filePath(QStringLiteral("plain/x.bin")), &shown));
        QVERIFY2(!hasLookAlike(dir.filePath(QStringLiteral("plain/r\ufffd.bin")), &shown),
                 "the only entry that decodes so is this very name");
        QVERIFY(!hasLookAlike(dir.filePath(QStringLiteral("missing/r\ufffd.bin")), &shown));
        QCOMPARE(shown, QStringLiteral("untouched"));
        // The look-alike may be any folder on the way, and the file at the end need not exist.
        QVERIFY(hasLookAlike(dir.filePath(QStringLiteral("d\ufffd/new.bin")), &shown));
        QCOMPARE(shown, dir.path() + QStringLiteral("/d\\xe9"));
    }

    // The kernel's answer, checked against realpath where the file exists.
    void resolveLinks()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("data/proj"));
        QVERIFY(QDir(dir.path()).mkpath("data/shared"));
        QVERIFY(QDir(dir.path()).mkpath("home/shared"));
        QVERIFY(QFile::link("../data/proj", dir.filePath("home/proj")));
        // QFile::link makes absolute links; these must stay relative, as a user makes them.
        QCOMPARE(::symlink("../shared/out.bin", QFile::encodeName(dir.filePath("data/proj/out.bin")).constData()), 0);
        QCOMPARE(::symlink("loop", QFile::encodeName(dir.filePath("loop")).constData()), 0);
        QCOMPARE(::symlink("..", QFile::encodeName(dir.filePath("data/up")).constData()), 0);
        // The temporary folder may itself be reached through a link, so expected paths start from
        // its resolved form.
        const QString real = QFileInfo(dir.path()).canonicalFilePath();

        int err = 0;
        // home/proj leads to data/proj, and the link there is read from its real folder, giving
        // data/shared. Read from home/proj it would end in home/shared, which exists for that
        // reason. out.bin itself does not exist: the last part may be missing.
        QCOMPARE(QFile::decodeName(platform::resolveLinks(dir.filePath("home/proj/out.bin"), &err)),
                 real + "/data/shared/out.bin");
        // Links are followed before ".." is applied: up is the root, home/proj is data/proj, and
        // its parent is data. Shortening the text first would give home/x.
        QCOMPARE(QFile::decodeName(platform::resolveLinks(dir.filePath("data/up/home/proj/../x"), &err)),
                 real + "/data/x");
        QCOMPARE(QFile::decodeName(platform::resolveLinks(dir.filePath("data/up"), &err)), real);
        QVERIFY(platform::resolveLinks(dir.filePath("loop"), &err).isEmpty());
        QCOMPARE(err, ELOOP);
        // Here a folder on the way is missing, which is an error, unlike a missing last part.
        QVERIFY(platform::resolveLinks(dir.filePath("missing/x"), &err).isEmpty());
        QCOMPARE(err, ENOENT);

        const QString previous = QDir::currentPath();
        // Declared after dir, so the process leaves the folder before it is deleted.
        auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        QVERIFY(QDir::setCurrent(dir.filePath("home")));
        QCOMPARE(QFile::decodeName(platform::resolveLinks("proj/out.bin", &err)), real + "/data/shared/out.bin");
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "test_Paths.moc"
