/*
 * Builds the split's progress dialog; setupUi() must create the label and button before attach()
 * uses them.
 */
#include "NowCut.h"
#include "ui_NowCut.h"

#include "common/Texts.h"

TdlgNowCut::TdlgNowCut(platform::TThread *thread, QWidget *parent)
    : NowWorkingDialog(thread, parent), ui(std::make_unique<Ui::TdlgNowCut>())
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, texts::SplitAborting);
}

TdlgNowCut::~TdlgNowCut() = default;
