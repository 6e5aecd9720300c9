#include "NowCut.h"
#include "ui_NowCut.h"

TdlgNowCut::TdlgNowCut(platform::TThread *thread, QWidget *parent)
    : NowWorkingDialog(thread, parent), ui(std::make_unique<Ui::TdlgNowCut>())
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, QStringLiteral("ファイルの分割を中断しています..."));
}

TdlgNowCut::~TdlgNowCut() = default;
