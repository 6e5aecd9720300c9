#include "Main.h"
#include "ui_Main.h"

void TfrmMain::btnCutClick()
{
}

void TfrmMain::CutThreadTerminate(platform::TThread *sender)
{
    Q_UNUSED(sender);
}

void TfrmMain::MakeBatchFile(const QString &destFolder, const QStringList &pieceNames)
{
    Q_UNUSED(destFolder);
    Q_UNUSED(pieceNames);
}
