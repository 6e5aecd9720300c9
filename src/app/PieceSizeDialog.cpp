#include "PieceSizeDialog.h"
#include "ui_PieceSizeDialog.h"

#include "common/Texts.h"
#include "components/ProgramLook.h"
#include "platform/QtWindowPlacement.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// The two labels beside the number box were measured for the design's font; with another, or at
// a high scale, their text runs a little wider and taller. They grow to it about their centres,
// so the text stays where the layout put it.
void fitToText(QLabel *label)
{
    const QRect place = label->geometry();
    const QSize need = label->sizeHint().expandedTo(place.size());
    label->setGeometry(place.x(), place.center().y() - (need.height() - 1) / 2, need.width(), need.height());
}

} // namespace

PieceSizeDialog::PieceSizeDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::PieceSizeDialog>())
{
    ui->setupUi(this);
    setFont(programFont());
    // Lone CRs break the lines; the leading spaces indent the reference lines.
    ui->Label1->setText(texts::SizeDialogPrompt);
    fitToText(ui->Label2);
    fitToText(ui->Label3);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The spin box is both the edit and its arrows; its edit keeps the edit's name.
    if (QLineEdit *edit = ui->upCutSize->findChild<QLineEdit *>())
        edit->setObjectName(QStringLiteral("edtCutSize"));
    ui->upCutSize->setRange(1, MaxNumber);
    ui->upCutSize->setValue(1);
    connect(ui->cmbRank, &QComboBox::currentIndexChanged, this, &PieceSizeDialog::limitNumberToUnit);
    setFixedSize(280, 197);
    // The dialog opens on the first control of its tab order, the OK button, so Enter right away
    // keeps the size shown. Qt would otherwise start in the number box.
    ui->OKBtn->setFocus();
}

PieceSizeDialog::~PieceSizeDialog() = default;

void PieceSizeDialog::setSize(int number, int unit)
{
    // The unit first: it sets how far the number may go.
    ui->cmbRank->setCurrentIndex(unit);
    ui->upCutSize->setValue(number);
}

int PieceSizeDialog::number() const
{
    return ui->upCutSize->value();
}

int PieceSizeDialog::unit() const
{
    return ui->cmbRank->currentIndex();
}

void PieceSizeDialog::limitNumberToUnit(int unit)
{
    ui->upCutSize->setMaximum(unit == 2 ? MaxMegabytes : MaxNumber);
}

void PieceSizeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    platform::centreOnMainScreen(this);
}
