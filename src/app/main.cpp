#include "Main.h"

#include "components/MediaFolderChooser.h"
#include "components/ProgramLook.h"
#include "platform/Descriptors.h"
#include "platform/MessageBox.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessageBox.h"
#include "platform/Shell.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    platform::openStandardDescriptors();
    QApplication app(argc, argv);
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
    // The About links go to xdg-open directly (platform::ShellOpen): Qt's desktop services report
    // success as soon as the launcher starts, even when it then finds no program for the address.

    int result = 0;
    {
        TfrmMain frmMain;
        MediaFolderChooser mediaChooser(&frmMain);
        platform::catchStopSignals(&frmMain, [&frmMain] { frmMain.endSession(); });
        frmMain.show();
        // Files from "Open with" or a terminal; without any the window starts as it always did.
        frmMain.openCommandLineFiles(QApplication::arguments().mid(1));
        result = app.exec();
    }
    platform::setFileDialogService(nullptr);
    platform::setMessageBoxService(nullptr);
    return result;
}
