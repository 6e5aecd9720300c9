#include "platform/FileCopy.h"
#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

class TestReplaceFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Writing to a link writes where it points; the link itself stays a link.
    void replacesWhereALinkPoints()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real")), link = dir.filePath(QStringLiteral("link"));
        const QString source = dir.filePath(QStringLiteral("new"));
        QVERIFY(writeFile(real, "old"));
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        QVERIFY(QFile::link(QStringLiteral("real"), link));
        QVERIFY(writeFile(source, "new content"));

        QString error;
        QVERIFY2(platform::ReplaceFileWith(source, link, &error), qPrintable(error));
        QVERIFY(S_ISLNK(statOf(link).st_mode));
        QCOMPARE(readFile(real), QByteArray("new content"));
        QCOMPARE(statOf(real).st_mode & 0777, mode_t(0640));
        QVERIFY(!QFile::exists(source));
    }

    // What a plain copy over the target could not do, the replace does not do either; the
    // source stays for its owner to remove.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("a folder") << "folder"
                                  << QStringLiteral("ファイルを書き込めませんでした。 : %1\r\n")
                                         + platform::SystemErrorText(EISDIR);
        QTest::newRow("a FIFO") << "fifo"
                                << QStringLiteral("ファイルを書き込めませんでした。 : %1\r\n通常のファイルではありません。");
        QTest::newRow("in a missing folder") << "missing"
                                             << QStringLiteral("ファイルを作成できませんでした。 : %1\r\n")
                                                    + platform::SystemErrorText(ENOENT);
    }
    void refusedTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("new"));
        QVERIFY(writeFile(source, "new content"));
        QString target = dir.filePath(QStringLiteral("target"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(target));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
        else
            target = dir.filePath(QStringLiteral("nowhere/target"));
        const mode_t typeBefore = statOf(target).st_mode & S_IFMT;

        QString error;
        QVERIFY(!platform::ReplaceFileWith(source, target, &error));
        QCOMPARE(error, message.arg(target));
        QCOMPARE(statOf(target).st_mode & S_IFMT, typeBefore);
        QCOMPARE(readFile(source), QByteArray("new content"));
    }

    void keepsOwnerAndGroup()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target")), source = dir.filePath(QStringLiteral("new"));
        QVERIFY(writeFile(target, "old"));
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        QVERIFY(writeFile(source, "new content"));

        QString error;
        QVERIFY2(platform::ReplaceFileWith(source, target, &error), qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("new content"));
        QCOMPARE(statOf(target).st_uid, uid_t(65534));
        QCOMPARE(statOf(target).st_gid, gid_t(65534));
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "test_ReplaceFile.moc"
