// Every window holds its texts whole and keeps its controls apart at the scale factor this run
// was started with (CTest runs it under QT_SCALE_FACTOR 1, 1.25, 1.5 and 2). The layouts are
// given in pixels for the design's font; the font we get (and how it rounds at a scale) is
// another, so a box that was just wide or high enough there may cut its text here.

#include "app/AboutDialog.h"
#include "app/JoinProgressDialog.h"
#include "app/MainWindow.h"
#include "app/PaintedLabel.h"
#include "app/PieceSizeDialog.h"
#include "app/SplitProgressDialog.h"
#include "app/TextLabel.h"
#include "components/FolderChooserDialog.h"
#include "components/FolderModel.h"
#include "platform/WorkerThread.h"
#include "WindowUser.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class IdleThread : public platform::WorkerThread {
protected:
    void run() override {}
};

using Make = std::function<std::unique_ptr<QWidget>()>;

// Labels that show what fits of a long text on purpose: the last status panel (a long path) and
// the chooser's status line, which elide or cut on the right.
bool cutsOnPurpose(const QLabel *label)
{
    const QString name = label->objectName();
    return name == QLatin1String("StatusPanel2") || name == QLatin1String("lblStatus")
        || name == QLatin1String("lblCSDVersion");
}

// Pairs laid over each other by design: the name on its shaded band, the copyright sign in the
// gap of its line.
bool overlapsOnPurpose(const QWidget *a, const QWidget *b)
{
    const QStringList pair = {a->objectName(), b->objectName()};
    return (pair.contains(QLatin1String("PaintBox1")) && pair.contains(QLatin1String("ProductName")))
        || (pair.contains(QLatin1String("Label6")) && pair.contains(QLatin1String("Label7")));
}

// Where a label's text puts its ink, in the label's own coordinates: TextLabel sets its lines one
// character height apart, a plain label one line of its font aligned in its contents.
QRectF inkOf(const QLabel *label)
{
    const QFontMetricsF metrics(label->font());
    if (label->wordWrap())
        return label->contentsRect();
    QRectF ink;
    if (const auto *lines = qobject_cast<const TextLabel *>(label)) {
        const int pitch = lines->linePitch();
        const int baseline = qMin(qRound(pitch * 0.9), label->height() - 1);
        const QStringList texts = lines->textLines();
        for (int i = 0; i < texts.size(); ++i) {
            if (!texts[i].trimmed().isEmpty())
                ink |= metrics.tightBoundingRect(texts[i]).translated(0, i * pitch + baseline);
        }
        return ink;
    }
    const QRectF room = label->contentsRect();
    qreal top = room.top();
    if (label->alignment() & Qt::AlignVCenter)
        top += (room.height() - metrics.height()) / 2;
    else if (label->alignment() & Qt::AlignBottom)
        top = room.bottom() - metrics.height();
    const QString shown = QString(label->text()).remove(QLatin1Char('&'));
    return metrics.tightBoundingRect(shown).translated(room.left(), top + metrics.ascent());
}

// What is wrong with one label's box for its text, empty when nothing is. The ink must stay
// inside (a plain label's frame is no place for it), and the whole text must fit the width.
QString textProblem(const QLabel *label)
{
    const QString name = label->objectName().isEmpty() ? label->text() : label->objectName();
    const QRectF room = qobject_cast<const TextLabel *>(label) ? label->rect() : label->contentsRect();
    const QRectF ink = inkOf(label);
    if (ink.top() < room.top() || ink.bottom() > room.bottom())
        return QStringLiteral("%1: text inked %2..%3, room %4..%5")
            .arg(name)
            .arg(ink.top())
            .arg(ink.bottom())
            .arg(room.top())
            .arg(room.bottom());
    const auto *lines = qobject_cast<const TextLabel *>(label);
    const qreal width = lines ? lines->textWidth()
                              : QFontMetricsF(label->font()).horizontalAdvance(QString(label->text()).remove(QLatin1Char('&')));
    if (!cutsOnPurpose(label) && !label->wordWrap() && width > room.width())
        return QStringLiteral("%1: text %2 wide, room %3").arg(name).arg(width).arg(room.width());
    return QString();
}

// What of a control its neighbours must keep clear of: the lines of a TextLabel, which follow
// each other one character height apart (the descenders of one may meet the next line's tallest
// ink, as in any text), or the whole box of any other control.
QRect coverOf(const QWidget *widget)
{
    const auto *lines = qobject_cast<const TextLabel *>(widget);
    if (!lines)
        return widget->geometry();
    return QRect(widget->pos(), QSize(widget->width(), qMin(widget->height(), int(lines->textLines().size()) * lines->linePitch())));
}

// Every visible child must lie within its parent and clear of its visible siblings.
void collectProblems(const QWidget *parent, QStringList *problems)
{
    QList<const QWidget *> shown;
    for (const QObject *object : parent->children()) {
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (!widget || widget->isWindow() || !widget->isVisible())
            continue;
        shown << widget;
        // The status bar's first panel shows a glyph, never its text.
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && !dynamic_cast<const PaintedLabel *>(label)) {
            const QString problem = label->text().isEmpty() ? QString() : textProblem(label);
            if (!problem.isEmpty())
                *problems << problem;
        }
        if (!parent->rect().contains(widget->geometry()))
            *problems << QStringLiteral("%1 reaches out of %2").arg(widget->objectName(), parent->objectName());
        collectProblems(widget, problems);
    }
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            // Only the controls of a hand-placed layout; Qt's own parts (scroll bars, the
            // status bar's grip) are laid out by Qt.
            if (shown[i]->objectName().isEmpty() || shown[j]->objectName().isEmpty()
                || shown[i]->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (coverOf(shown[i]).intersects(coverOf(shown[j])) && !overlapsOnPurpose(shown[i], shown[j]))
                *problems << QStringLiteral("%1 overlaps %2").arg(shown[i]->objectName(), shown[j]->objectName());
        }
    }
}

std::unique_ptr<QWidget> mainWindow(const char *page)
{
    auto window = std::make_unique<MainWindow>();
    showPage(*window, page);
    return window;
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsWholeAndControlsApart_data()
    {
        static IdleThread idle;
        QTest::addColumn<Make>("make");
        QTest::newRow("main window, split page") << Make([] { return mainWindow("tabCut"); });
        QTest::newRow("main window, join page") << Make([] { return mainWindow("tabPast"); });
        QTest::newRow("About") << Make([] { return std::make_unique<AboutDialog>(); });
        QTest::newRow("piece size") << Make([] { return std::make_unique<PieceSizeDialog>(); });
        QTest::newRow("split progress") << Make([] { return std::make_unique<SplitProgressDialog>(&idle); });
        QTest::newRow("join progress, aborting") << Make([] {
            auto dialog = std::make_unique<JoinProgressDialog>(&idle);
            dialog->findChild<QPushButton *>(QStringLiteral("btnAbort"))->click();
            return dialog;
        });
        QTest::newRow("folder picker") << Make([] {
            return std::make_unique<FolderChooserDialog>(FolderItem{FolderItem::Desktop, QDir::homePath()},
                                                         QStringLiteral("分割したファイルの保存先フォルダを指定してください。"),
                                                         true, true, nullptr);
        });
    }

    void textsWholeAndControlsApart()
    {
        QFETCH(Make, make);
        const std::unique_ptr<QWidget> window = make();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QStringList problems;
        collectProblems(window.get(), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("at scale %1: %2")
                                                    .arg(window->devicePixelRatio())
                                                    .arg(problems.join(QStringLiteral("; ")))));
    }
};

// Without a scale of its own from CTest, the run takes 1.5, where the status bar used to cut its
// text. The factor counts only when set before the application starts.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication app(argc, argv);
    TestHighDpi test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_HighDpi.moc"
