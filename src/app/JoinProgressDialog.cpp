/*
 * Joins the generated form to ProgressDialog, handing over its label, abort button and aborting
 * text.
 */
#include "JoinProgressDialog.h"
#include "ui_JoinProgressDialog.h"

#include "common/Texts.h"

JoinProgressDialog::JoinProgressDialog(platform::WorkerThread *worker, QWidget *parent)
    : ProgressDialog(worker, parent), ui(std::make_unique<Ui::JoinProgressDialog>())
{
    ui->setupUi(this);
    attach(ui->lblMessage, ui->btnAbort, texts::JoinAborting);
}

// Defined here, where the form's type is complete for unique_ptr to delete.
JoinProgressDialog::~JoinProgressDialog() = default;
