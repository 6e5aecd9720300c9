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
class NowWorkingDialog : public QDialog, public platform::ProgressForm {
    Q_OBJECT

public:
    void Hide() override;
    void Show() override;

    // Asks the worker to stop after the piece or file in progress, without a word on the
    // dialog: the session is ending, nobody pressed the button.
    void stopWorker();

protected:
    // thread: the worker this dialog stops; not owned, and it outlives the dialog.
    NowWorkingDialog(platform::TThread *thread, QWidget *parent);
    // Called by the subclass once its layout is set up.
    void attach(QLabel *message, QPushButton *abort, const QString &abortText);

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Esc: the same as the abort button, never a way to close the dialog.
    void reject() override;

private Q_SLOTS:
    void btnAbortClick();

private:
    void FormClose(QCloseEvent *event);

    QLabel *lblMessage = nullptr;
    QPushButton *btnAbort = nullptr;
    platform::TThread *FThread = nullptr;
    QString m_abortText;
    bool m_placed = false;
};
