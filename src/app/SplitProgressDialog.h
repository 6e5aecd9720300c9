#pragma once

#include "ProgressDialog.h"

#include <memory>

namespace Ui {
class SplitProgressDialog;
}

// On the screen while a split runs.
class SplitProgressDialog : public ProgressDialog {
    Q_OBJECT

public:
    // worker: the worker the abort button stops; not owned.
    explicit SplitProgressDialog(platform::WorkerThread *worker, QWidget *parent = nullptr);
    ~SplitProgressDialog() override;

private:
    std::unique_ptr<Ui::SplitProgressDialog> ui;
};
