/*
 * Takes a list of digests and names through writeChecksumFile and loadChecksumFile in a temporary
 * folder, then lets the real sha256sum check the same list where it is installed. A second test
 * writes to a path that is already a symbolic link. Both work on real files, which each test's
 * QTemporaryDir removes when it goes out of scope.
 */
#include "common/ChecksumFile.h"
#include "common/JoinRules.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lowercase hex, 64 digits, as sha256sum prints a digest, so the result can be compared with the
// text of the list.
QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

class TestChecksumFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The file is what sha256sum -c reads, odd names included, and reads back the same.
    void fileFormat()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("a.000")), "one"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("sp ace.001")), "two"));
        // The name holds a single backslash. sha256sum doubles it and starts the line with
        // another, so this entry covers the escaping in both directions.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("back\\slash.002")), "three"));
        const QList<ChecksumEntry> entries = {{sha("one"), QStringLiteral("a.000")},
                                              {sha("two"), QStringLiteral("sp ace.001")},
                                              {sha("three"), QStringLiteral("back\\slash.002")}};
        const QString path = dir.filePath(QStringLiteral("a.sha256"));
        platform::Failure failure;
        QVERIFY(writeChecksumFile(path, entries, false, &failure));
        QList<ChecksumEntry> read;
        QVERIFY(!loadChecksumFile(path, &read).failed());
        QCOMPARE(read, entries);
        QVERIFY(readFile(path).startsWith(sha("one").toLatin1() + "  a.000\n"));

        // QSKIP leaves the test here, so the checks that need no outside program come first.
        if (QStandardPaths::findExecutable(QStringLiteral("sha256sum")).isEmpty())
            QSKIP("sha256sum is not installed");
        QProcess check;
        // The list holds bare names, which sha256sum looks up from its working folder.
        check.setWorkingDirectory(dir.path());
        check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("a.sha256")});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAll().constData());
    }

    // A link named like the list is replaced, as a piece replaces one: the file it points at
    // (here one the user keeps) is never written through it.
    void aLinkNamedLikeTheListIsReplaced()
    {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(kept, "the user's own file"));
        const QString path = dir.filePath(QStringLiteral("a.sha256"));
        QVERIFY(QFile::link(kept, path));

        platform::Failure failure;
        QVERIFY(writeChecksumFile(path, {{sha("one"), QStringLiteral("a.000")}}, false, &failure));
        QCOMPARE(readFile(kept), QByteArray("the user's own file"));
        // Opening a path follows a link, so content alone would not show whether the link is still
        // there.
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(readFile(path), sha("one").toLatin1() + "  a.000\n");
    }
};

QTEST_GUILESS_MAIN(TestChecksumFile)
#include "test_ChecksumFile.moc"
