#include "NowCut.h"
#include "ui_NowCut.h"

TdlgNowCut::TdlgNowCut(QWidget *parent) : TdlgNowWorking(parent), ui(new Ui::TdlgNowCut)
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, QStringLiteral("ファイルの分割を中断しています..."));
}

TdlgNowCut::~TdlgNowCut()
{
    delete ui;
}
