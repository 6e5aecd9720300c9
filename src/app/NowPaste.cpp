#include "NowPaste.h"
#include "ui_NowPaste.h"

TdlgNowPaste::TdlgNowPaste(QWidget *parent) : TdlgNowWorking(parent), ui(new Ui::TdlgNowPaste)
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, QStringLiteral("ファイルの結合を中断しています..."));
}

TdlgNowPaste::~TdlgNowPaste()
{
    delete ui;
}
