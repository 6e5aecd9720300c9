#pragma once

#include "platform/Forms.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace platform {
class TThread;
}

// What the split and the join progress dialogs have in common. Each stands on the screen,
// modeless, while its worker runs; its one button asks the worker to stop after the piece or file
// in progress. Nothing else closes it: the completion handler deletes it when the worker is
// done, and the worker hides it while one of its message boxes is up.
class TdlgNowWorking : public QDialog, public platform::TProgressForm {
    Q_OBJECT

public:
    QLabel *lblMessage = nullptr;
    QPushButton *btnAbort = nullptr;
    platform::TThread *FThread = nullptr; // not owned; set before the dialog is shown

    void Hide() override;
    void Show() override;

    void btnAbortClick();

protected:
    explicit TdlgNowWorking(QWidget *parent);
    // Called by the subclass once its layout is set up.
    void attach(QLabel *message, QPushButton *abort, const QString &abortText);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Esc: the same as the abort button, never a way to close the dialog.
    void reject() override;

private:
    void FormClose(QCloseEvent *event);

    QString m_abortText;
    bool m_placed = false;
};
