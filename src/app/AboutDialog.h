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
class AboutDialog;
}

// The "バージョン情報" window: name and version on a shaded band, the system, the user, the
// memory (refreshed every second), the notice, and the two links to the maker.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    // The shaded band behind the name, as drawn on a screen of the given colour depth.
    static void paintBand(QPainter &canvas, const QSize &size, int bitsPerPixel);
    // "#,##0KB / #,##0KB": available and total physical memory in KB, grouped as the locale does.
    static QString memoryLine(const platform::MemoryStatus &status, const QLocale &locale);
    static QString memoryLine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void refreshMemory();

private:
    void showNameAndNotice();
    void showSystem();
    void showLinks();
    void paintNameBand(QPainter &canvas);
    void openLink(QLabel *link);
    void showLinkPressed(QLabel *link);
    void showLinkReleased(QLabel *link);
    void placeCopyright();

    std::unique_ptr<Ui::AboutDialog> ui;
    QTimer *m_memoryTimer = nullptr; // a child of the dialog
    QLabel *m_pressedLink = nullptr;
};
