#include "MainWindow.h"

#include "common/Texts.h"
#include "common/Version.h"
#include "components/MediaFolderChooser.h"
#include "components/ProgramLook.h"
#include "platform/Descriptors.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBox.h"
#include "platform/Shell.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const int ExitUsage = 2;

// The system's reason when the text did not arrive, 0 when it did.
int print(FILE *stream, const QString &text)
{
    // Started with stdout closed, it leads to /dev/null: what was asked for would reach nobody.
    if (stream == stdout && platform::wasClosedAtStart(1))
        return EBADF;
    errno = 0;
    const bool written = std::fputs(text.toUtf8().constData(), stream) >= 0;
    const bool flushed = std::fflush(stream) == 0;
    return written && flushed ? 0 : (errno ? errno : EIO);
}

// What the user asked to read: one that cannot be written (a full disk) is a failure, as in
// every GNU tool. A reader that went away has ended us by SIGPIPE already.
int printAnswer(const QString &text)
{
    const int err = print(stdout, text);
    if (err == 0)
        return 0;
    print(stderr, QStringLiteral("zorvik: %1: %2\n").arg(texts::CannotWriteStandardOutput, platform::systemErrorText(err)));
    return 1;
}

bool isArgument(const char *argument, const char *shortName, const char *longName)
{
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

// --help and --version are answered before Qt is started, so they need no display: they are
// what a user types to learn about the program, often where there is none. Returns the exit
// status, or -1 when the window is to open.
int answerInformationOptions(int argc, char **argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (isArgument(argv[i], "-h", "--help"))
            return printAnswer(texts::WindowHelp);
        if (isArgument(argv[i], "-V", "--version"))
            return printAnswer(versionText(QStringLiteral("zorvik")));
    }
    return -1;
}

// The files named after Qt has taken its own options out, as the bytes they are: Qt's decoded
// arguments have turned bytes that are not UTF-8 into U+FFFD, naming another file or none.
// --split and --join say what the files are for (a file manager's actions); any other option is
// refused: it is a typing error, not a file name. Then the names after "--", which Qt never saw.
bool takeFiles(int optionCount, char **options, int nameCount, char **names, QList<QByteArray> *files,
               MainWindow::OpenAs *openAs)
{
    for (int i = 1; i < optionCount; ++i) {
        const QByteArray argument(options[i]);
        const bool split = argument == "--split";
        if (split || argument == "--join") {
            const MainWindow::OpenAs asked = split ? MainWindow::OpenAs::Split : MainWindow::OpenAs::Join;
            if (*openAs != MainWindow::OpenAs::Guess && *openAs != asked) {
                print(stderr, texts::WindowSplitOrJoin);
                return false;
            }
            *openAs = asked;
            continue;
        }
        if (argument.size() > 1 && argument.startsWith('-')) {
            print(stderr, texts::WindowUnknownOption.arg(QString::fromLocal8Bit(argument)));
            return false;
        }
        *files << argument;
    }
    for (int i = 0; i < nameCount; ++i)
        *files << QByteArray(names[i]);
    // A split has one source: which of several was meant only the user knows.
    if (*openAs == MainWindow::OpenAs::Split && files->size() != 1) {
        print(stderr, texts::WindowSplitTakesOneFile);
        return false;
    }
    return true;
}

int runWindow(int argc, char **argv)
{
    // Qt takes its own options (-platform, -reverse, -stylesheet, ...) wherever they stand, also
    // after "--", where every word is a file's name: it sees only what comes before.
    int qtArgc = 1;
    while (qtArgc < argc && std::strcmp(argv[qtArgc], "--") != 0)
        ++qtArgc;
    const int nameCount = qtArgc < argc ? argc - qtArgc - 1 : 0;
    char **names = argv + qtArgc + 1;
    QList<char *> qtArgv(argv, argv + qtArgc);
    qtArgv << nullptr;
    QApplication app(qtArgc, qtArgv.data());
    QList<QByteArray> files;
    MainWindow::OpenAs openAs = MainWindow::OpenAs::Guess;
    if (!takeFiles(qtArgc, qtArgv.data(), nameCount, names, &files, &openAs))
        return ExitUsage;
    QApplication::setApplicationName(QStringLiteral("zorvik"));
    // No application display name: Qt would append it to every caption ("エラー — ゾルビック"),
    // and the boxes' captions are part of what the user reads. The main window's own caption
    // already names the program.
    QGuiApplication::setDesktopFileName(QStringLiteral("zorvik"));
    QApplication::setWindowIcon(programIcon());
    // Every window the program opens takes this font, the dialogs of the other units included.
    QApplication::setFont(programFont());
    // The file dialogs and the standard buttons come from Qt; in a Japanese program they speak
    // Japanese too, whatever the session's language. Without Qt's translations they stay English.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    platform::QtMessageBoxService messageBoxes;
    platform::setMessageBoxService(&messageBoxes);
    platform::QtFileDialogService fileDialogs;
    platform::setFileDialogService(&fileDialogs);
    // The About links go to xdg-open directly (platform::shellOpen): Qt's desktop services report
    // success as soon as the launcher starts, even when it then finds no program for the address.

    int result = 0;
    {
        MainWindow window;
        MediaFolderChooser mediaChooser(&window);
        platform::catchStopSignals(&window, [&window] { window.endSession(); });
        window.show();
        // Files from "Open with" or a terminal; without any the window starts as it always did.
        window.openCommandLineFiles(files, openAs);
        // Told to end while a box of the files was up: the event loop is not even started, since
        // a quit asked for before it runs would be lost.
        if (!platform::nobodyAnswers())
            result = app.exec();
    }
    platform::setFileDialogService(nullptr);
    platform::setMessageBoxService(nullptr);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    platform::openStandardDescriptors();
    const int answered = answerInformationOptions(argc, argv);
    if (answered >= 0)
        return answered;
    const int result = runWindow(argc, argv);
    // Wound down in order; now end by the signal that asked for it, so that whoever sent it (a
    // shell, a session manager) sees it was obeyed.
    if (const int signalNumber = platform::caughtStopSignal())
        platform::dieBySignal(signalNumber);
    return result;
}
