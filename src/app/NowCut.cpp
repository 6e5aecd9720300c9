#include "NowCut.h"
#include "ui_NowCut.h"

#include "Main.h"
#include "platform/Thread.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TdlgNowCut::TdlgNowCut(QWidget *parent) : QDialog(parent), ui(new Ui::TdlgNowCut)
{
    ui->setupUi(this);
    lblMessage = ui->lblMessage;
    btnAbort = ui->btnAbort;
    setFont(TfrmMain::ProgramFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(313, 74);
    // The label grows with its text from its top-left corner; the abort text is the longer one.
    lblMessage->adjustSize();
    connect(btnAbort, &QPushButton::clicked, this, &TdlgNowCut::btnAbortClick);
    btnAbort->setFocus();
}

TdlgNowCut::~TdlgNowCut()
{
    delete ui;
}

void TdlgNowCut::Hide() { hide(); }

void TdlgNowCut::Show() { show(); }

void TdlgNowCut::btnAbortClick()
{
    lblMessage->setText(QStringLiteral("ファイルの分割を中断しています..."));
    lblMessage->adjustSize();
    if (FThread)
        FThread->Terminate();
}

void TdlgNowCut::FormClose(QCloseEvent *event)
{
    // The close box and Alt+F4 neither close the dialog nor stop the worker; only the button does.
    event->ignore();
}

void TdlgNowCut::closeEvent(QCloseEvent *event) { FormClose(event); }

void TdlgNowCut::reject() { btnAbort->click(); }

void TdlgNowCut::showEvent(QShowEvent *event)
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
