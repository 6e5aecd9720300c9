/*
 * Builds the join's progress dialog; setupUi() must come first, since attach() uses the widgets it
 * creates.
 */
#include "NowPaste.h"
#include "ui_NowPaste.h"

#include "common/Texts.h"

TdlgNowPaste::TdlgNowPaste(platform::TThread *thread, QWidget *parent)
    : NowWorkingDialog(thread, parent), ui(std::make_unique<Ui::TdlgNowPaste>())
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, texts::JoinAborting);
}

TdlgNowPaste::~TdlgNowPaste() = default;
