/*
 * Builds the split's form and hands its widgets to the base dialog.
 */
#include "SplitProgressDialog.h"
#include "ui_SplitProgressDialog.h"

#include "common/Texts.h"

SplitProgressDialog::SplitProgressDialog(platform::WorkerThread *worker, QWidget *parent)
    : ProgressDialog(worker, parent), ui(std::make_unique<Ui::SplitProgressDialog>())
{
    ui->setupUi(this);
    // Must follow setupUi, which creates both widgets.
    attach(ui->lblMessage, ui->btnAbort, texts::SplitAborting);
}

// Defined here because unique_ptr's deleter needs the complete Ui type.
SplitProgressDialog::~SplitProgressDialog() = default;
