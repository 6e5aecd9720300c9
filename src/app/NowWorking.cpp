#include "NowWorking.h"

#include "components/ProgramLook.h"
#include "platform/Thread.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

NowWorkingDialog::NowWorkingDialog(platform::TThread *thread, QWidget *parent) : QDialog(parent), FThread(thread) {}

void NowWorkingDialog::attach(QLabel *message, QPushButton *abort, const QString &abortText)
{
    lblMessage = message;
    btnAbort = abort;
    m_abortText = abortText;
    setFont(programFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(313, 74);
    // The label grows with its text from its top-left corner; the abort text is the longer one.
    lblMessage->adjustSize();
    connect(btnAbort, &QPushButton::clicked, this, &NowWorkingDialog::btnAbortClick);
    btnAbort->setFocus();
}

void NowWorkingDialog::Hide()
{
    hide();
}

void NowWorkingDialog::Show()
{
    show();
}

void NowWorkingDialog::stopWorker()
{
    if (FThread)
        FThread->Terminate();
}

void NowWorkingDialog::btnAbortClick()
{
    lblMessage->setText(m_abortText);
    lblMessage->adjustSize();
    stopWorker();
}

void NowWorkingDialog::FormClose(QCloseEvent *event)
{
    // The close box and Alt+F4 neither close the dialog nor stop the worker; only the button does.
    event->ignore();
}

void NowWorkingDialog::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

void NowWorkingDialog::reject()
{
    btnAbort->click();
}

void NowWorkingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen once; after a worker's message box it comes back where it was.
    if (m_placed)
        return;
    m_placed = true;
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QRect frame = frameGeometry();
        move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
    }
}
