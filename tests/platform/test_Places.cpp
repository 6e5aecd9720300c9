/*
 * Checks where special places, typed names and volumes lead, using a small home folder below a
 * temporary root. initTestCase makes some of its folders and leaves others out, so both found and
 * missing places occur on every machine. The rows hold paths relative to that root, which is known
 * only at run time, and the test methods complete them. Volumes are first picked from a written
 * mount table; the last test alone asks the running system, so it checks only what holds on any of
 * them.
 */
#include "platform/MountTable.h"
#include "platform/Places.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// Lets Qt Test keep the type in a data column. It has to stand outside any class and before the
// first addColumn that names the type.
Q_DECLARE_METATYPE(platform::SpecialPlace)

class TestPlaces : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Shared by the tests and not changed after initTestCase; a test that needs another layout
    // takes a copy.
    PlaceFolders m_folders;

    // Makes the folder and returns its full path, so that a field can be set in the same step. A
    // field set through filePath alone names a folder that is not there.
    QString make(const QString &relative)
    {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Some of the user's folders exist, some do not: those are places this system lacks.
        m_folders.home = make("home");
        m_folders.desktop = make("home/Desktop");
        m_folders.applications = make("home/.local/share/applications");
        m_folders.dataHome = make("home/.local/share");
        // Not entered in m_folders: the send-to place has to be found from dataHome.
        make("home/.local/share/nautilus/scripts");
        m_folders.configHome = make("home/.config");
        // Named but not made. A known path is not enough for a place; the folder must exist.
        m_folders.templates = m_root.filePath("home/Templates");
        // Opening it for writing creates an empty file, which manualName uses as a name that
        // exists but is no folder.
        QFile file(m_root.filePath("home/file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void table_data()
    {
        QTest::addColumn<SpecialPlace>("place");
        // The kind travels as an int, so that only the place type has to be declared for data
        // columns.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path"); // below the test's root
        // Desktop and DesktopDir give the same path but not the same kind: the first is the root
        // of the namespace, the second an ordinary folder.
        QTest::newRow("desktop: the namespace root, standing for the desktop folder")
            << SpecialPlace::Desktop << int(Place::Desktop) << "home/Desktop";
        QTest::newRow("manual alone: the namespace root")
            << SpecialPlace::Manual << int(Place::Desktop) << "home/Desktop";
        QTest::newRow("drives: no path") << SpecialPlace::Drives << int(Place::Drives) << "";
        QTest::newRow("desktop folder") << SpecialPlace::DesktopDir << int(Place::Folder) << "home/Desktop";
        QTest::newRow("favorites: never a folder") << SpecialPlace::Favorites << int(Place::Nothing) << "";
        QTest::newRow("programs") << SpecialPlace::Programs << int(Place::Folder) << "home/.local/share/applications";
        QTest::newRow("start menu") << SpecialPlace::StartMenu << int(Place::Folder)
                                    << "home/.local/share/applications";
        QTest::newRow("recent, missing") << SpecialPlace::Recent << int(Place::Nothing) << "";
        QTest::newRow("send to") << SpecialPlace::SendTo << int(Place::Folder) << "home/.local/share/nautilus/scripts";
        QTest::newRow("startup, missing") << SpecialPlace::Startup << int(Place::Nothing) << "";
        QTest::newRow("templates, missing") << SpecialPlace::Templates << int(Place::Nothing) << "";
    }
    void table()
    {
        QFETCH(SpecialPlace, place);
        QFETCH(int, kind);
        QFETCH(QString, path);
        const Place found = specialPlace(place, m_folders);
        QCOMPARE(int(found.kind), kind);
        // An empty cell means that no path is expected. Passing it to filePath would give the
        // temporary root instead.
        QCOMPARE(found.path, path.isEmpty() ? QString() : m_root.filePath(path));
    }

    // Only the namespace root falls back to the home folder. The desktop folder as a place of its
    // own is simply missing then.
    void desktopWithoutItsFolderIsHome()
    {
        PlaceFolders folders = m_folders;
        folders.desktop = m_root.filePath("home/NoDesktop");
        const Place desktop = specialPlace(SpecialPlace::Desktop, folders);
        QCOMPARE(int(desktop.kind), int(Place::Desktop));
        QCOMPARE(desktop.path, m_folders.home);
        QCOMPARE(int(specialPlace(SpecialPlace::DesktopDir, folders).kind), int(Place::Nothing));
    }

    void manualName_data()
    {
        QTest::addColumn<SpecialPlace>("place");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        // The dot, the step into Desktop and back, and the slash at the end all vanish, leaving
        // home/.config.
        QTest::newRow("a folder, cleaned")
            << SpecialPlace::Manual << "home/./Desktop/../.config/" << int(Place::Folder) << "home/.config";
        QTest::newRow("a file: the namespace root")
            << SpecialPlace::Manual << "home/file.txt" << int(Place::Desktop) << "home/Desktop";
        QTest::newRow("nothing there: the namespace root")
            << SpecialPlace::Manual << "home/gone" << int(Place::Desktop) << "home/Desktop";
        QTest::newRow("no name: the namespace root")
            << SpecialPlace::Manual << "" << int(Place::Desktop) << "home/Desktop";
        // The name is a folder that exists, so the row shows that the name is looked at for Manual
        // only.
        QTest::newRow("a name beside another place counts for nothing")
            << SpecialPlace::Drives << "home/.config" << int(Place::Drives) << "";
    }
    void manualName()
    {
        QFETCH(SpecialPlace, place);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, path);
        // An empty cell is passed on as no name at all; joined to the root it would name an
        // existing folder.
        const Place found = placeOf(place, name.isEmpty() ? QString() : m_root.path() + "/" + name, m_folders);
        QCOMPARE(int(found.kind), kind);
        QCOMPARE(found.path, path.isEmpty() ? QString() : m_root.filePath(path));
    }

    void volumeMountPointsOfAUser()
    {
        // Several lines are there to be refused: /proc and /boot lie outside the places for media,
        // and /mediathek only begins like /media. /mnt/zip is mounted twice but must appear once.
        // /media/u/A stands last in the table and first in the result, which shows that the list
        // is sorted.
        const QList<MountEntry> mounts = parseMountTable("21 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
                                                         "22 21 0:5 / /proc rw - proc proc rw\n"
                                                         "23 21 8:2 / /boot rw - ext4 /dev/sda2 rw\n"
                                                         "24 21 8:17 / /mnt/zip rw - vfat /dev/sde rw\n"
                                                         "25 21 8:33 / /media/u/MY\\040DISK rw - vfat /dev/sdc1 rw\n"
                                                         "26 21 8:49 / /run/media/u/USB rw - vfat /dev/sdd1 rw\n"
                                                         "27 21 8:65 / /run/media/other/USB rw - vfat /dev/sdf1 rw\n"
                                                         "28 24 0:30 / /mnt/zip rw - tmpfs tmpfs rw\n"
                                                         "29 21 0:31 / /mediathek rw - tmpfs tmpfs rw\n"
                                                         "30 21 8:17 / /media/u/A rw - vfat /dev/sde rw\n");
        // Another user's media and look-alike prefixes stay out; a point mounted over counts once.
        QCOMPARE(volumeMountPoints(mounts, "u"),
                 QStringList({"/media/u/A", "/media/u/MY DISK", "/mnt/zip", "/run/media/u/USB"}));
        // Without a user name nothing below /run/media is taken, while the points below /media and
        // /mnt stay.
        QCOMPARE(volumeMountPoints(mounts, ""), QStringList({"/media/u/A", "/media/u/MY DISK", "/mnt/zip"}));
    }

    // Reads the real mounts. The root must come first; its label is not checked, but every other
    // volume needs one to be shown by.
    void mountedVolumesStartAtTheRoot()
    {
        const QList<Volume> volumes = mountedVolumes();
        QVERIFY(!volumes.isEmpty());
        QCOMPARE(volumes.first().path, QStringLiteral("/"));
        for (const Volume &v : volumes.mid(1))
            QVERIFY2(!v.label.isEmpty(), qPrintable(v.path));
    }
};

QTEST_MAIN(TestPlaces)
#include "test_Places.moc"
