#pragma once

#include "platform/WorkerViews.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace platform {
class WorkerThread;
}

// What the split and the join progress dialogs have in common. Each stands on the screen,
// modeless, while its worker runs; its one button asks the worker to stop after the piece or file
// in progress. Nothing else closes it: its page deletes it when the worker is done, and the
// worker hides it while one of its message boxes is up.
class ProgressDialog : public QDialog, public platform::ProgressView {
    Q_OBJECT

public:
    void hideForQuestion() override;
    void showAfterQuestion() override;

    // Asks the worker to stop after the piece or file in progress, without a word on the
    // dialog: the session is ending, nobody pressed the button.
    void stopWorker();

protected:
    // worker: the worker this dialog stops; not owned, and it outlives the dialog.
    ProgressDialog(platform::WorkerThread *worker, QWidget *parent);
    // Called by the subclass once its layout is set up.
    void attach(QLabel *message, QPushButton *abortButton, const QString &abortingText);

    // The close box and Alt+F4 neither close the dialog nor stop the worker; only the button does.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Esc: the same as the abort button, never a way to close the dialog.
    void reject() override;

private Q_SLOTS:
    void abort();

private:
    QLabel *m_message = nullptr;
    QPushButton *m_abortButton = nullptr;
    platform::WorkerThread *m_worker = nullptr;
    QString m_abortingText;
    bool m_placed = false;
};
