#include "Main.h"

#include "common/Texts.h"
#include "common/Version.h"
#include "components/MediaFolderChooser.h"
#include "components/ProgramLook.h"
#include "platform/Descriptors.h"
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

#include <cstdio>
#include <cstring>

namespace {

const int ExitUsage = 2;

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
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
        if (isArgument(argv[i], "-h", "--help")) {
            print(stdout, texts::WindowHelp);
            return 0;
        }
        if (isArgument(argv[i], "-V", "--version")) {
            print(stdout, versionText(QStringLiteral("zorvik")));
            return 0;
        }
    }
    return -1;
}

// The files named after Qt has taken its own options out, as the bytes they are: Qt's decoded
// arguments have turned bytes that are not UTF-8 into U+FFFD, naming another file or none.
// Any other option is refused: it is a typing error, not a file name ("--" ends the options).
bool takeFiles(int argc, char **argv, QList<QByteArray> *files)
{
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (options && argument == "--") {
            options = false;
            continue;
        }
        if (options && argument.size() > 1 && argument.startsWith('-')) {
            print(stderr, texts::WindowUnknownOption.arg(QString::fromLocal8Bit(argument)));
            return false;
        }
        *files << argument;
    }
    return true;
}

int runWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<QByteArray> files;
    if (!takeFiles(argc, argv, &files))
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
        TfrmMain frmMain;
        MediaFolderChooser mediaChooser(&frmMain);
        platform::catchStopSignals(&frmMain, [&frmMain] { frmMain.endSession(); });
        frmMain.show();
        // Files from "Open with" or a terminal; without any the window starts as it always did.
        frmMain.openCommandLineFiles(files);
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
