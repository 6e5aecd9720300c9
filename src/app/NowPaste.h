#pragma once

#include "NowWorking.h"

#include <memory>

namespace Ui {
class TdlgNowPaste;
}

// On the screen while a join runs.
class TdlgNowPaste : public NowWorkingDialog {
    Q_OBJECT

public:
    // thread: the worker the abort button stops; not owned.
    explicit TdlgNowPaste(platform::TThread *thread, QWidget *parent = nullptr);
    ~TdlgNowPaste() override;

private:
    std::unique_ptr<Ui::TdlgNowPaste> ui;
};
