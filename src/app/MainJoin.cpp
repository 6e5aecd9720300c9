#include "Main.h"
#include "ui_Main.h"

void TfrmMain::btnAddClick()
{
}

void TfrmMain::btnDelClick()
{
}

void TfrmMain::btnUpClick()
{
}

void TfrmMain::btnDownClick()
{
}

void TfrmMain::btnSortClick()
{
}

void TfrmMain::btnPasteClick()
{
}

void TfrmMain::PasteThreadTerminate(platform::TThread *sender)
{
    Q_UNUSED(sender);
}
