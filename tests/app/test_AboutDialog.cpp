/*
 * Checks the about dialog through its widgets, and the text functions behind it through tables of
 * input and expected output. Pure functions such as memoryLine, memoryStatusFrom, platformText and
 * osNamesFrom get literal values; the dialog itself is shown, clicked and typed at. What the
 * dialog takes from the system is replaced where a test needs to control it: the memory figures by
 * a file, the launcher by FakeShell or by a script found first on PATH. Those replacements are
 * global to the process, so each is undone when its test ends, and they are set before the dialog
 * that uses them is built.
 */
#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "app/PaintBox.h"
#include "app/TextLabel.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"
#include "Scripted.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <cerrno>

#include <signal.h>

using namespace platform;

namespace {

// Stands in for the desktop's launcher: records what it was asked to open and which cursor
// the user saw meanwhile.
struct FakeShell {
    explicit FakeShell(bool answer)
    {
        // The lambda keeps a pointer to this object, so a FakeShell must stay where it was built
        // until its destructor has run. The tests declare it before the dialog, which is therefore
        // destroyed first.
        setShellOpener([this, answer](const QString &address) {
            opened << address;
            // With no override cursor set Qt returns null here, which is recorded as the plain
            // arrow.
            const QCursor *cursor = QApplication::overrideCursor();
            cursorDuring = cursor ? cursor->shape() : Qt::ArrowCursor;
            return answer;
        });
    }
    // Takes the lambda out again before the members it writes to are gone.
    ~FakeShell() { setShellOpener({}); }
    QStringList opened;
    Qt::CursorShape cursorDuring = Qt::ArrowCursor;
};

// Reads the palette role a QLabel draws its text with, so the tests can tell the link's blue from
// its red without looking at pixels.
QColor textColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// Writes a small meminfo in the kernel's layout. Truncate lets a second call replace the first
// figures, which is how a test makes the memory change under an open dialog.
bool writeMeminfo(const QString &file, quint64 availableKb, quint64 totalKb)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The total fills %1 and the available figure %2, the reverse of the parameter order. MemFree
    // is fixed at 1 kB, so a reader that took it in place of MemAvailable would show a figure no
    // test expects.
    f.write(QStringLiteral("MemTotal:       %1 kB\nMemFree:        1 kB\nMemAvailable:   %2 kB\nBuffers:  7 kB\n")
                .arg(totalKb)
                .arg(availableKb)
                .toLatin1());
    return true;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like another with _data added supplies
// its rows: the test runs once for each row and fetches the columns by name. The column names and
// types must match the QFETCH lines.
class TestAboutDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and data row, failed ones too. It keeps a path
    // into a deleted temporary folder from reaching the next test.
    void cleanup() { setMemInfoFile({}); }

    void nameBandAndFixedSize()
    {
        AboutDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("バージョン情報"));
        // Equal minimum and maximum sizes are what make the window impossible to resize.
        QCOMPARE(dlg.minimumSize(), QSize(349, 259));
        QCOMPARE(dlg.maximumSize(), QSize(349, 259));
        auto *name = dlg.findChild<TextLabel *>("ProductName");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("ゾルビック   \rVersion 2.02 "));
        // The lone CR breaks the line; the trailing spaces stay and keep the lines off the edge.
        QCOMPARE(name->textLines(), QStringList({"ゾルビック   ", "Version 2.02 "}));
        QVERIFY(name->font().bold());
        QVERIFY(dlg.findChild<QPushButton *>("OKButton")->isDefault());
    }

    // The grey falls by one level for each column away from the middle: 222 - |column - 94|.
    // Column 47 gives 222 - 47 = 175, and both edges, 94 columns out, give 128. The band is 189
    // pixels wide, so column 94 is its exact centre.
    void bandOnScreen_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("level");
        QTest::newRow("left edge") << 0 << 128;
        QTest::newRow("rising") << 47 << 175;
        QTest::newRow("brightest in the middle") << 94 << 222;
        QTest::newRow("falling") << 141 << 175;
        QTest::newRow("right edge") << 188 << 128;
    }
    void bandOnScreen()
    {
        QFETCH(int, column);
        QFETCH(int, level);
        if (QGuiApplication::primaryScreen()->depth() <= 8)
            QSKIP("the test screen has 256 colours or fewer, where the band is not drawn");
        AboutDialog dlg;
        auto *box = dlg.findChild<PaintBox *>("PaintBox1");
        QVERIFY(box);
        QCOMPARE(box->size(), QSize(189, 33));
        // grab() paints the box into a pixmap, so the dialog need not be shown. The rows read are
        // the first, middle and last of 33, as the grey must not change from top to bottom.
        const QImage picture = box->grab().toImage();
        for (int y : {0, 16, 32})
            QCOMPARE(picture.pixelColor(column, y), QColor(level, level, level));
    }

    void bandNeedsMoreThan256Colours_data()
    {
        // Depth is in bits per pixel. 8 bits is the deepest screen that must stay unshaded, and 16
        // the shallowest tried here that gets the band.
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("shaded");
        QTest::newRow("16 colours") << 4 << false;
        QTest::newRow("256 colours") << 8 << false;
        QTest::newRow("high colour") << 16 << true;
        QTest::newRow("true colour") << 24 << true;
    }
    void bandNeedsMoreThan256Colours()
    {
        QFETCH(int, depth);
        QFETCH(bool, shaded);
        QImage picture(189, 33, QImage::Format_RGB32);
        // The band holds only greys, so any pixel still green was not painted.
        picture.fill(Qt::green);
        {
            // The inner block ends the painter before the picture is read.
            QPainter canvas(&picture);
            AboutDialog::paintBand(canvas, picture.size(), depth);
        }
        QCOMPARE(picture.pixelColor(94, 10), shaded ? QColor(222, 222, 222) : QColor(Qt::green));
        QCOMPARE(picture.pixelColor(0, 10), shaded ? QColor(128, 128, 128) : QColor(Qt::green));
    }

    void memoryLine_data()
    {
        // The amounts go in as bytes and come out as whole KB, rounded down: 2047 bytes give 1KB
        // and 1023 give 0KB. Qt leaves out group separators in the C locale by default, so
        // memoryLine has to ask for them. The last row's 5,000,000,000 KB exceeds 4,294,967,295,
        // so a 32-bit count would wrap.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<QString>("line");
        QTest::newRow("grouped even in the C locale")
            << "C" << quint64(1234567) * 1024 << quint64(16318384) * 1024 << "1,234,567KB / 16,318,384KB";
        QTest::newRow("German groups with dots")
            << "de_DE" << quint64(1234567) * 1024 << quint64(16318384) * 1024 << "1.234.567KB / 16.318.384KB";
        QTest::newRow("Japanese groups with commas")
            << "ja_JP" << quint64(2048) * 1024 << quint64(999) * 1024 << "2,048KB / 999KB";
        QTest::newRow("part of a KB is dropped") << "C" << quint64(2047) << quint64(1023) << "1KB / 0KB";
        QTest::newRow("beyond 4 GiB of KB")
            << "C" << quint64(5000000000ULL) * 1024 << quint64(0) << "5,000,000,000KB / 0KB";
    }
    void memoryLine()
    {
        QFETCH(QString, locale);
        QFETCH(quint64, available);
        QFETCH(quint64, total);
        QFETCH(QString, line);
        MemoryStatus status;
        status.availableBytes = available;
        status.totalBytes = total;
        QCOMPARE(AboutDialog::memoryLine(status, QLocale(locale)), line);
    }

    void meminfoFigures_data()
    {
        // Without a MemAvailable line the MemFree figure stands in alone: 300, not 320 with
        // Buffers added. Without MemTotal the reading fails as a whole.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<quint64>("availableKb");
        QTest::addColumn<quint64>("totalKb");
        QTest::newRow("current kernel") << QByteArray(
            "MemTotal:       24683548 kB\nMemFree:        23647956 kB\nMemAvailable:   23858652 kB\n")
                                        << true << quint64(23858652) << quint64(24683548);
        QTest::newRow("kernel before MemAvailable existed")
            << QByteArray("MemTotal: 1000 kB\nMemFree: 300 kB\nBuffers: 20 kB\n") << true << quint64(300)
            << quint64(1000);
        QTest::newRow("nothing readable") << QByteArray() << false << quint64(0) << quint64(0);
        QTest::newRow("no total") << QByteArray("MemAvailable: 5 kB\n") << false << quint64(0) << quint64(0);
    }
    void meminfoFigures()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(quint64, availableKb);
        QFETCH(quint64, totalKb);
        MemoryStatus status;
        // The figures are compared after a failure too: with "MemAvailable: 5 kB" and no total,
        // the available amount must still be zero and not 5 * 1024.
        QCOMPARE(memoryStatusFrom(text, &status), ok);
        QCOMPARE(status.availableBytes, availableKb * 1024);
        QCOMPARE(status.totalBytes, totalKb * 1024);
    }

    void memoryLineFollowsTheSystem()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("meminfo");
        QVERIFY(writeMeminfo(file, 1500, 8000));
        // Set before the dialog is built, so that its very first text already comes from the
        // written file.
        setMemInfoFile(file);

        AboutDialog dlg;
        dlg.show();
        auto *memory = dlg.findChild<QLabel *>("lblMemory");
        // Taken from the default locale, since the machine running the test decides which
        // separator the dialog uses.
        const QString grouped = QLocale().groupSeparator();
        QCOMPARE(memory->text(), "1" + grouped + "500KB / 8" + grouped + "000KB");

        // Nothing tells the dialog about the new figures; it must read the file again by itself.
        // The wait below runs the event loop and compares repeatedly for up to 3 seconds.
        QVERIFY(writeMeminfo(file, 1200, 8000));
        QTRY_COMPARE_WITH_TIMEOUT(memory->text(), "1" + grouped + "200KB / 8" + grouped + "000KB", 3000);
    }

    void platformLine_data()
    {
        // Only the first two numbers of the release are shown: 6.18.44-fc-v1782 becomes 6.18. A
        // release that lacks either of them, such as "custom" or "7", leaves the system's name
        // alone.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("line");
        QTest::newRow("Debian kernel") << "Linux"
                                       << "6.1.0-18-amd64"
                                       << "Linux 6.1";
        QTest::newRow("two-digit minor") << "Linux"
                                         << "6.18.44-fc-v1782"
                                         << "Linux 6.18";
        QTest::newRow("other system") << "FreeBSD"
                                      << "14.0-RELEASE"
                                      << "FreeBSD 14.0";
        QTest::newRow("release without numbers") << "Linux"
                                                 << "custom"
                                                 << "Linux";
        QTest::newRow("major version only") << "Linux"
                                            << "7"
                                            << "Linux";
    }
    void platformLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, release);
        QFETCH(QString, line);
        QCOMPARE(platformText(KernelVersion{name, release}), line);
    }

    void distributionNames_data()
    {
        // The names run from most to least specific: the pretty name, then NAME with VERSION_ID,
        // then NAME alone. Debian 12 yields all three; Alpine, with both names equal and no
        // version, yields one. Backslash escapes inside double quotes are resolved, while single
        // quotes lose just the outer pair, so the two in the middle of It''s stay.
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Debian 12") << QByteArray(
            "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
            "VERSION_ID=\"12\"\nID=debian\n")
                                   << QStringList{"Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12",
                                                  "Debian GNU/Linux"};
        QTest::newRow("shell quoting undone")
            << QByteArray("# comment\nPRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\nNAME='It''s'\n")
            << QStringList{"Say \"hi\" $HOME", "It''s"};
        QTest::newRow("bare words, no pretty name")
            << QByteArray("NAME=Arch\nVERSION_ID=rolling\n") << QStringList{"Arch rolling", "Arch"};
        QTest::newRow("same name twice is listed once")
            << QByteArray("PRETTY_NAME=Alpine\nNAME=Alpine\n") << QStringList{"Alpine"};
        QTest::newRow("no os-release") << QByteArray() << QStringList{};
    }
    void distributionNames()
    {
        QFETCH(QByteArray, osRelease);
        QFETCH(QStringList, names);
        QCOMPARE(osNamesFrom(osRelease), names);
    }

    void systemLinesFitTheirPlace()
    {
        AboutDialog dlg;
        // No wording is compared, as it depends on the machine; the check is that each text fits
        // its label and each label ends inside the dialog. The name passed along shows which label
        // failed.
        for (const char *name : {"lblPlatform", "lblCSDVersion", "lblUserName", "lblMemory"}) {
            auto *label = dlg.findChild<TextLabel *>(name);
            QVERIFY(label);
            QVERIFY2(label->textWidth() <= label->width(), name);
            QVERIFY2(label->geometry().right() < dlg.width(), name);
        }
        QVERIFY(!dlg.findChild<QLabel *>("lblPlatform")->text().isEmpty());
    }

    // The notice grants what the licence file grants: use, change and redistribution under the
    // MIT licence, without warranty. Every line must fit the label, or its end would be cut.
    void noticeStatesTheLicence()
    {
        AboutDialog dlg;
        auto *notice = dlg.findChild<TextLabel *>("Label8");
        QVERIFY(notice);
        const QString text = notice->text();
        for (const char *word : {"MIT ライセンス", "使用", "変更", "再配布", "無保証"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
        // This phrase would allow redistribution only of unchanged copies, which contradicts the
        // right to change granted above.
        QVERIFY(!text.contains(QStringLiteral("変更しない限り")));
        QVERIFY2(notice->textWidth() <= notice->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(notice->textWidth()).arg(notice->width())));
        // Checks the height as well: the number of lines times the distance between them must not
        // exceed the label.
        QVERIFY(notice->textLines().size() * notice->linePitch() <= notice->height());
        auto *copyright = dlg.findChild<TextLabel *>("Label6");
        QVERIFY(copyright->text().endsWith(QStringLiteral("2026 Zorvik developers")));
    }

    void linkClick_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("launches");
        // The launches column both sets what the launcher answers and decides what is expected:
        // true closes the dialog, false brings the error message and leaves it open.
        const QString mail = "製作者へメールを送ります。";
        const QString web = "最新バージョンのダウンロードができます。";
        QTest::newRow("mail opens, dialog closes") << "lblMailto"
                                                   << "mailto:zorvik@example.org" << mail << true;
        QTest::newRow("web page opens, dialog closes") << "lblURL"
                                                       << "https://zorvik.example.org/" << web << true;
        QTest::newRow("no mail program: message, dialog stays") << "lblMailto"
                                                                << "mailto:zorvik@example.org" << mail << false;
        QTest::newRow("no browser: message, dialog stays") << "lblURL"
                                                           << "https://zorvik.example.org/" << web << false;
    }
    void linkClick()
    {
        QFETCH(QString, link);
        QFETCH(QString, address);
        QFETCH(QString, hint);
        QFETCH(bool, launches);
        FakeShell shell(launches);
        ScriptedMessageBox boxes;
        if (!launches)
            boxes.expect("エラー", "標準のブラウザが設定してありません。", {Buttons::Ok, Icon::Error}, Answer::Ok);

        AboutDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *label = dlg.findChild<QLabel *>(link);
        QCOMPARE(label->text(), address);
        QCOMPARE(label->toolTip(), hint);
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(label->font().underline());
        QCOMPARE(textColor(label), QColor(Qt::blue));

        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());

        QCOMPARE(shell.opened, QStringList{address});
        // FakeShell recorded this during the launch. The next check makes sure the wait cursor was
        // taken away again, on failure as on success.
        QCOMPARE(shell.cursorDuring, Qt::WaitCursor);
        QVERIFY(!QApplication::overrideCursor());
        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        QCOMPARE(dlg.isVisible(), !launches);
        if (launches)
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(textColor(label), QColor(Qt::blue));
    }

    // The real launcher: xdg-open's exit status decides, as it tells whether the desktop has a
    // program for the address. A launcher still running after a while has started one (some
    // run the browser in the foreground), so that counts as launched.
    void linkThroughXdgOpen_data()
    {
        // Each body is shell code run inside the fake launcher. The sleep makes it outlast the
        // dialog's wait, which must count as launched.
        QTest::addColumn<QByteArray>("launcherBody");
        QTest::addColumn<bool>("launches");
        QTest::newRow("program found") << QByteArray("exit 0") << true;
        QTest::newRow("no program for the address") << QByteArray("exit 3") << false;
        QTest::newRow("launcher fails") << QByteArray("exit 4") << false;
        QTest::newRow("browser runs in the foreground") << QByteArray("sleep 5") << true;
    }
    void linkThroughXdgOpen()
    {
        QFETCH(QByteArray, launcherBody);
        QFETCH(bool, launches);
        QTemporaryDir bin;
        QFile launcher(bin.filePath("xdg-open"));
        QVERIFY(launcher.open(QIODevice::WriteOnly));
        // The script leaves its process id and its arguments, one per line, beside itself before
        // running the body. The parentheses confine the body's exit to a subshell: "exit 3" sets s
        // to 3, the script goes on to create the file ended, and only then exits with 3.
        launcher.write(
            "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/asked\"\n("
            + launcherBody + ")\ns=$?\n: > \"$(dirname \"$0\")/ended\"\nexit $s\n");
        launcher.close();
        QVERIFY(launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        // The temporary folder goes in front, so this xdg-open is found before an installed one.
        // The old path stays behind it because the script itself needs dirname and sleep.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + oldPath);
        // A failed QVERIFY returns from the function at once; the guard restores PATH on that way
        // out too.
        auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });

        ScriptedMessageBox boxes;
        if (!launches)
            boxes.expect("エラー", "標準のブラウザが設定してありません。", {Buttons::Ok, Icon::Error}, Answer::Ok);
        AboutDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *label = dlg.findChild<QLabel *>("lblURL");
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());

        QString why;
        QVERIFY2(boxes.verify(&why), qPrintable(why));
        // Checked straight after the click without waiting, so the click has to return with the
        // launch already decided.
        QCOMPARE(dlg.isVisible(), !launches);
        QFile asked(bin.filePath("asked"));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        // Exactly one line: the address must be the launcher's only argument.
        QCOMPARE(asked.readAll(), QByteArray("https://zorvik.example.org/\n"));
        // A launcher still running is freed when it ends: let it, so nothing of it outlives the test.
        QFile pid(bin.filePath("pid"));
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const pid_t launcherPid = pid_t(pid.readAll().trimmed().toInt());
        // An unreadable number becomes 0, and kill with process id 0 addresses the test's own
        // process group. That always exists, so the wait below could only time out.
        QVERIFY(launcherPid > 0);
        // Gone once reaped, which is when its QProcess is told and lets go of itself.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(launcherPid, 0) != 0 && errno == ESRCH, 10000);
        // Objects given to deleteLater() wait for the event loop; this deletes them now, before
        // the test returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void linkRedWhilePressed_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("releasedInside");
        QTest::newRow("let go on the link: launches") << Qt::LeftButton << true;
        QTest::newRow("let go beside the link: nothing") << Qt::LeftButton << false;
        QTest::newRow("right button works alike") << Qt::RightButton << true;
    }
    void linkRedWhilePressed()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, releasedInside);
        FakeShell shell(true);
        AboutDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *label = dlg.findChild<QLabel *>("lblURL");

        QTest::mousePress(label, button, {}, label->rect().center());
        QCOMPARE(textColor(label), QColor(Qt::red));
        QVERIFY(shell.opened.isEmpty());
        // The position is relative to the label, so y = -20 lies above it. The press stays on the
        // link and only the release falls outside, which must restore the blue without launching.
        const QPoint releaseAt = releasedInside ? label->rect().center() : QPoint(label->width() / 2, -20);
        QTest::mouseRelease(label, button, {}, releaseAt);
        QCOMPARE(textColor(label), QColor(Qt::blue));
        QCOMPARE(shell.opened.size(), releasedInside ? 1 : 0);
        QCOMPARE(dlg.isVisible(), !releasedInside);
    }

    void enterAndEscapeClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void enterAndEscapeClose()
    {
        QFETCH(int, key);
        AboutDialog dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The OK button must hold the focus from the start, with no click or Tab before. The key
        // then goes to the dialog itself and not to the button.
        QCOMPARE(QApplication::focusWidget(), dlg.findChild<QPushButton *>("OKButton"));
        QTest::keyClick(&dlg, Qt::Key(key));
        QVERIFY(!dlg.isVisible());
    }

    void aboutCommandOpensAFreshDialogEachTime()
    {
        FakeShell shell(true);
        MainWindow frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));

        // A QPointer turns null when its object is destroyed, which is how the end of the test
        // sees that the dialogs are gone.
        QList<QPointer<AboutDialog>> seen;
        for (int round = 0; round < 2; ++round) {
            QTimer poll;
            QElapsedTimer waited;
            waited.start();
            // trigger() below does not return while the dialog is open, so the timer has to be
            // running before it and does its work from the dialog's own event loop. The locals
            // captured by reference outlive that call.
            connect(&poll, &QTimer::timeout, this, [&] {
                auto *dlg = qobject_cast<AboutDialog *>(QApplication::activeModalWidget());
                if (dlg && dlg->isVisible()) {
                    // Stopped before the click, so that no later tick finds the same dialog and
                    // clicks it twice.
                    poll.stop();
                    seen << dlg;
                    auto *label = dlg->findChild<QLabel *>("lblURL");
                    // FakeShell answers true, so the click closes the dialog and lets trigger()
                    // return.
                    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
                } else if (waited.elapsed() > 10000) {
                    // After 10 seconds whatever modal window is up gets closed, so that trigger()
                    // returns and the count of dialogs fails instead of the test hanging.
                    poll.stop();
                    if (QWidget *modal = QApplication::activeModalWidget())
                        modal->close();
                }
            });
            poll.start(10);
            // The two rounds use different actions, so both ways to the dialog are covered.
            frm.findChild<QAction *>(QLatin1String(round == 0 ? "About2" : "About1"))->trigger();
        }
        QCOMPARE(seen.size(), 2);
        QCOMPARE(shell.opened.size(), 2);
        // Each dialog is gone once the command returns.
        QVERIFY(seen[0].isNull());
        QVERIFY(seen[1].isNull());
        // The window must not keep closed dialogs as children either, or they would pile up with
        // each use.
        QVERIFY(frm.findChildren<AboutDialog *>().isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include follows because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAboutDialog)
#include "test_AboutDialog.moc"
