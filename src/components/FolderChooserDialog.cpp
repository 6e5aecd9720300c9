/*
 * Runs the folder chooser window over a FolderModel and keeps the chosen path and name for the
 * caller. The first show emits shown(), during which a listener may call selectItem; the tree then
 * opens at that item, or at the root. Later calls of selectItem move nothing, since the stored
 * index is read only then. Moving the current item sets the buttons and emits selectionChanged.
 * confirm copies the answer out of the current node before accepting, while newFolder has the
 * model make a folder and starts renaming it.
 */
#include "FolderChooserDialog.h"

#include "FolderModel.h"
#include "ProgramLook.h"

#include "common/Texts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

// The status line: one line, a long path shortened in the middle so both ends stay readable.
class StatusLine : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // With a width of 0 here and in sizeHint, a long path cannot force the dialog wider; only the
    // label's height counts in the layout.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        // Shortened at each paint, so text() keeps the full path and a wider window shows more of
        // it.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                              foregroundRole());
    }
};

// Exists because state() is protected in the view; the dialog needs to know whether a name is
// being edited.
class FolderTree : public QTreeView {
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    bool editing() const { return state() == EditingState; }
};

FolderChooserDialog::FolderChooserDialog(const FolderItem &root, const QString &caption, bool statusLine,
                                         bool onlyFolders, QWidget *parent)
    : QDialog(parent), m_model(new FolderModel(root, this)), m_onlyFolders(onlyFolders)
{
    setObjectName(QStringLiteral("dlgBrowseForFolder"));
    setWindowTitle(texts::BrowseTitle);
    setSizeGripEnabled(true);
    setFont(programFont());

    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setWordWrap(true);
    m_caption->setVisible(!caption.isEmpty());

    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setVisible(statusLine);

    m_tree = new FolderTree(this);
    m_tree->setObjectName(QStringLiteral("tvFolders"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view's only trigger of its own is the platform's edit key, and it works just on items
    // the model flags as editable.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // The column follows its contents instead of the view's width, so deep or long names scroll
    // sideways rather than being cut.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    // Must follow setModel, which gives the view a new selection model. The slot uses m_newFolder
    // and m_ok, so no item may become current before both are created below.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &FolderChooserDialog::currentChanged);

    m_newFolder = new QPushButton(texts::NewFolderButton, this);
    m_newFolder->setObjectName(QStringLiteral("btnNewFolder"));
    // Without this the button would take over as default when focused, and Enter would make a
    // folder instead of confirming.
    m_newFolder->setAutoDefault(false);
    connect(m_newFolder, &QPushButton::clicked, this, &FolderChooserDialog::newFolder);

    m_ok = new QPushButton(texts::ButtonOk, this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &FolderChooserDialog::confirm);

    m_cancel = new QPushButton(texts::ButtonCancel, this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    layOutControls();
    m_tree->setRootIsDecorated(true);
    m_tree->expand(m_model->rootIndex());
    m_tree->setFocus();
    resize(400, 440);
}

void FolderChooserDialog::layOutControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(8);
    layout->addWidget(m_caption);
    layout->addWidget(m_status);
    layout->addWidget(m_tree, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons); // the dialog's layout owns the row from here
    buttons->addWidget(m_newFolder);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
}

void FolderChooserDialog::setStatusText(const QString &text)
{
    m_status->setText(text);
}

void FolderChooserDialog::setOkEnabled(bool enabled)
{
    // Holds until the current item changes, when currentChanged sets the button afresh.
    m_ok->setEnabled(enabled);
}

void FolderChooserDialog::selectItem(const FolderItem &item)
{
    // A place outside the tree leaves m_initial as it was. The index is persistent, so it stays on
    // its item when rows are inserted above it.
    if (FolderModel::Node *node = m_model->locate(item))
        m_initial = m_model->indexOf(node);
}

void FolderChooserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    // Set before the signal, so a show event caused by a listener cannot run the opening steps
    // twice.
    m_shown = true;
    // The listener picks the initial item and places the window first; the item's selection is
    // announced after that, as the first change of selection.
    Q_EMIT shown();
    QModelIndex start = m_initial.isValid() ? QModelIndex(m_initial) : m_model->rootIndex();
    for (QModelIndex up = start.parent(); up.isValid(); up = up.parent())
        m_tree->expand(up);
    m_tree->expand(start);
    m_tree->setCurrentIndex(start);
    m_tree->scrollTo(start, QAbstractItemView::PositionAtCenter);
    // Long volume names widen the column; the tree still opens at its left edge.
    m_tree->horizontalScrollBar()->setValue(0);
}

void FolderChooserDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter or Esc while renaming a new folder ends the renaming, not the dialog.
    if (m_tree->editing()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape))
        return;
    // QDialog turns Esc into reject and Enter into a click on the default button.
    QDialog::keyPressEvent(event);
}

void FolderChooserDialog::currentChanged(const QModelIndex &current)
{
    if (!current.isValid())
        return;
    const FolderModel::Node *n = m_model->nodeOf(current);
    m_newFolder->setEnabled(!n->path.isEmpty() && n->kind != FolderItem::Drives);
    // An item without a file-system path cannot be the answer when only folders may be.
    m_ok->setEnabled(!m_onlyFolders || !n->path.isEmpty());
    // Sent last, so a directly connected listener that calls setOkEnabled overrides the state set
    // above.
    Q_EMIT selectionChanged(n->path);
}

void FolderChooserDialog::confirm()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid() || !m_ok->isEnabled())
        return;
    if (m_tree->editing())
        m_tree->setFocus(); // ends the renaming, which commits the new name
    // Read after the renaming has ended, because a committed name changes both path and name in
    // the node. A refused name leaves the old ones, and those are returned.
    const FolderModel::Node *n = m_model->nodeOf(m_tree->currentIndex());
    m_chosenPath = n->path;
    m_chosenName = n->name;
    accept();
}

void FolderChooserDialog::newFolder()
{
    const QModelIndex current = m_tree->currentIndex();
    // An invalid index yields the model's hidden top node, not null, so the check may come
    // afterwards.
    FolderModel::Node *parent = m_model->nodeOf(current);
    if (!current.isValid() || parent->path.isEmpty())
        return;
    FolderModel::Node *node = m_model->createFolder(parent);
    if (!node)
        return;
    const QModelIndex index = m_model->indexOf(node);
    m_tree->expand(current);
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index);
    // Comes last, once the row is visible and current. Editing is possible because createFolder
    // marks the node as created.
    m_tree->edit(index);
}

#include "FolderChooserDialog.moc"
