#include "NowPaste.h"
#include "ui_NowPaste.h"

TdlgNowPaste::TdlgNowPaste(platform::TThread *thread, QWidget *parent)
    : NowWorkingDialog(thread, parent), ui(std::make_unique<Ui::TdlgNowPaste>())
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, QStringLiteral("ファイルの結合を中断しています..."));
}

TdlgNowPaste::~TdlgNowPaste() = default;
