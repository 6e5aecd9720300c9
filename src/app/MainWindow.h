#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <memory>

class QLabel;
class QPainter;
class ImageList;
class JoinPage;
class SplitPage;
class FileDropList;

namespace Ui {
class MainWindow;
}

// The main window: the split page and the join page, each with its list, its buttons and its
// own main menu, and the status bar that reports on the page shown. The pages own what is
// theirs (their files, their commands, their runs); the window switches between them and keeps
// what they share: the status bar, the rows' look, refusing to close while a page runs, the
// files named on the command line, help and About, and the end of the session.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The help page beside the program, or where an install puts it; empty when there is none.
    static QString findHelpFile(const QString &programDir);

    // What files named on the command line are for: guessed from them, or said by a file
    // manager's action (--split, --join).
    enum class OpenAs { Guess, Split, Join };
    // Files named on the command line ("Open with Zorvik"), as the bytes they are: one file
    // becomes the split source, as if chosen with the open command, unless it is the first piece
    // of a split (NAME.000), which stands for the whole split on the join list; several go onto
    // the join list, whose page is shown. As Split, the one file is the source whatever its name;
    // as Join, even one file goes onto the list. Names that are no file, and names whose bytes
    // are not UTF-8 (refused as drops refuse them), are left out and said so; nothing given
    // changes nothing.
    void openCommandLineFiles(const QList<QByteArray> &files, OpenAs openAs = OpenAs::Guess);

public Q_SLOTS:
    // The session is ending (logout, kill): from now on nobody answers. Running workers stop
    // after the piece or file in progress, as with their abort buttons; every box, dialog and
    // menu open is closed as if cancelled, and later ones answer themselves; the window closes
    // and the event loop ends as soon as both pages are idle. A split cut off mid-piece would
    // leave a short piece that looks whole.
    void endSession();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private Q_SLOTS:
    void showPage();
    void updateStatusBar();
    void pageFinished();
    void showHelp();
    void showAbout();

private:
    bool isJoinPageShown() const;
    bool isAnyPageRunning() const;
    void showPageMenu();
    void createStatusPanels();
    void drawStatusGlyph(QPainter &canvas, QLabel *panel, const QRect &rect);
    void setUpRows();
    void drawRow(const FileDropList *list, int index, QPainter &canvas, const QRect &rect);
    void keepMinimumSize();
    // How many names a box may list and still fit on the window's screen.
    int namesThatFitInABox() const;
    void closeOpenDialogs();

    // Every control of the window's layout, by its name (ui->lstCut, ...); the pages reach their
    // own controls through it too.
    std::unique_ptr<Ui::MainWindow> ui;
    // Children of the window.
    SplitPage *m_splitPage = nullptr;
    JoinPage *m_joinPage = nullptr;

    // The glyphs of the rows and of the status bar: a document, the split page, the join page.
    std::unique_ptr<ImageList> m_glyphs;
    QLabel *m_statusPanels[3] = {nullptr, nullptr, nullptr};
    int m_rowHeight = 14;
    QString m_helpFile;
    // Set when the session ends while a page runs: its completion then closes the window.
    bool m_quitWhenIdle = false;
};
