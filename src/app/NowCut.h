#pragma once

#include "NowWorking.h"

namespace Ui {
class TdlgNowCut;
}

// On the screen while a split runs.
class TdlgNowCut : public TdlgNowWorking {
    Q_OBJECT

public:
    explicit TdlgNowCut(QWidget *parent = nullptr);
    ~TdlgNowCut() override;

private:
    Ui::TdlgNowCut *ui;
};
