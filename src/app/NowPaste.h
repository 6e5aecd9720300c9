#pragma once

#include "NowWorking.h"

namespace Ui {
class TdlgNowPaste;
}

// On the screen while a join runs.
class TdlgNowPaste : public TdlgNowWorking {
    Q_OBJECT

public:
    explicit TdlgNowPaste(QWidget *parent = nullptr);
    ~TdlgNowPaste() override;

private:
    Ui::TdlgNowPaste *ui;
};
