#include "ProgressDialog.h"

#include "components/ProgramLook.h"
#include "platform/QtWindowPlacement.h"
#include "platform/WorkerThread.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

ProgressDialog::ProgressDialog(platform::WorkerThread *worker, QWidget *parent) : QDialog(parent), m_worker(worker) {}

void ProgressDialog::attach(QLabel *message, QPushButton *abortButton, const QString &abortingText)
{
    m_message = message;
    m_abortButton = abortButton;
    m_abortingText = abortingText;
    setFont(programFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(313, 74);
    // The label grows with its text from its top-left corner; the aborting text is the longer one.
    m_message->adjustSize();
    connect(m_abortButton, &QPushButton::clicked, this, &ProgressDialog::abort);
    m_abortButton->setFocus();
}

void ProgressDialog::hideForQuestion()
{
    hide();
}

void ProgressDialog::showAfterQuestion()
{
    show();
}

void ProgressDialog::stopWorker()
{
    if (m_worker)
        m_worker->requestStop();
}

void ProgressDialog::abort()
{
    m_message->setText(m_abortingText);
    m_message->adjustSize();
    stopWorker();
}

void ProgressDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void ProgressDialog::reject()
{
    m_abortButton->click();
}

void ProgressDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen once; after a worker's message box it comes back where it was.
    if (m_placed)
        return;
    m_placed = true;
    platform::centreOnMainScreen(this);
}
