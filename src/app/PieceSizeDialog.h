#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class PieceSizeDialog;
}

// The custom split size: a whole number and its unit (bytes, KB, MB). The split page fills it
// in and reads it back; the dialog itself only keeps the number within what fits.
class PieceSizeDialog : public QDialog {
    Q_OBJECT

public:
    explicit PieceSizeDialog(QWidget *parent = nullptr);
    ~PieceSizeDialog() override;

    static const int MaxNumber = 32767;
    // 2048 MB and more would not fit a piece size, so in MB the number stops at 2047.
    static const int MaxMegabytes = 2047;

    // The unit is 0 for bytes, 1 for KB, 2 for MB; the size is number << (10 * unit).
    void setSize(int number, int unit);
    int number() const;
    int unit() const;

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void limitNumberToUnit(int unit);

private:
    std::unique_ptr<Ui::PieceSizeDialog> ui;
};
