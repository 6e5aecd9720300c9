#pragma once

#include "NowWorking.h"

#include <memory>

namespace Ui {
class TdlgNowCut;
}

// On the screen while a split runs.
class TdlgNowCut : public NowWorkingDialog {
    Q_OBJECT

public:
    // thread: the worker the abort button stops; not owned.
    explicit TdlgNowCut(platform::TThread *thread, QWidget *parent = nullptr);
    ~TdlgNowCut() override;

private:
    std::unique_ptr<Ui::TdlgNowCut> ui;
};
