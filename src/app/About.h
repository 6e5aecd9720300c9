#pragma once

#include "platform/SystemInfo.h"

#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>

class QLocale;
class QPainter;
class QTimer;

namespace Ui {
class TfrmAbout;
}

// The "バージョン情報" window: name and version on a shaded band, the system, the user, the
// memory (refreshed every second), the notice, and the two links to the maker.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

    // The shaded band as PaintBox1Paint draws it on a screen of the given colour depth.
    static void paintBand(QPainter &canvas, const QSize &size, int bitsPerPixel);
    // "#,##0KB / #,##0KB": available and total physical memory in KB, grouped as the locale does.
    static QString memoryLine(const platform::MemoryStatus &status, const QLocale &locale);
    static QString memoryLine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void Timer1Timer();

private:
    void FormCreate();
    void PaintBox1Paint(QPainter &canvas);
    void InternetClick(QLabel *sender);
    void InternetMouseDown(QLabel *sender);
    void InternetMouseUp(QLabel *sender);
    void centerOnScreen();
    void placeCopyright();

    std::unique_ptr<Ui::TfrmAbout> ui;
    QTimer *Timer1 = nullptr; // a child of the dialog
    QLabel *m_pressedLink = nullptr;
};
