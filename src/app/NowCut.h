#pragma once

#include "platform/Forms.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class TThread;
}

namespace Ui {
class TdlgNowCut;
}

// Stands on the screen, modeless, while a split runs. Its one button asks the worker to stop
// after the piece in progress; nothing else closes it: the completion handler deletes it when the worker
// is done, and the worker hides it while one of its message boxes is up.
class TdlgNowCut : public QDialog, public platform::TProgressForm {
    Q_OBJECT

public:
    explicit TdlgNowCut(QWidget *parent = nullptr);
    ~TdlgNowCut() override;

    QLabel *lblMessage;
    QPushButton *btnAbort;
    platform::TThread *FThread = nullptr; // not owned; set before the dialog is shown

    void Hide() override;
    void Show() override;

    void btnAbortClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Esc: the same as the abort button, never a way to close the dialog.
    void reject() override;

private:
    void FormClose(QCloseEvent *event);

    Ui::TdlgNowCut *ui;
    bool m_placed = false;
};
