#pragma once

#include "ProgressDialog.h"

#include <memory>

namespace Ui {
class JoinProgressDialog;
}

// On the screen while a join runs.
class JoinProgressDialog : public ProgressDialog {
    Q_OBJECT

public:
    // worker: the worker the abort button stops; not owned.
    explicit JoinProgressDialog(platform::WorkerThread *worker, QWidget *parent = nullptr);
    ~JoinProgressDialog() override;

private:
    std::unique_ptr<Ui::JoinProgressDialog> ui;
};
