#include "stdctrls/TStringGrid.h"

#include "platform/TColor.h"
#include "stdctrls/KeyText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int FixedCount = 1; // one fixed row and one fixed column
constexpr int TextLeft = 2;   // text margins inside a cell, as the cells are painted
constexpr int TextRight = 1;
constexpr int SmallestPixels = 7;

bool IsFixed(const QModelIndex &index)
{
    return index.row() < FixedCount || index.column() < FixedCount;
}

} // namespace

// Draws the fixed cells as raised buttons and gives the in-place editor to the grid.
class TStringGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(TStringGrid *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!IsFixed(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        painter->fillRect(r, ToQColor(clBtnFace));
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), ToQColor(clBtnHighlight));
        painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), ToQColor(clBtnHighlight));
        painter->setPen(ToQColor(clWindowText));
        painter->setFont(FGrid->FixedCellFont(index.column(), index.row()));
        painter->drawText(r.adjusted(TextLeft, 2, -TextRight, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        FGrid->AttachEditor(editor, index);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // Re-setting the same text would move the caret while the user types.
        if (line->text() != text)
            line->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

private:
    TStringGrid *FGrid;
};

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget *parent) : QTableWidget(rowCount, colCount, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setWordWrap(false);
    setItemDelegate(new Delegate(this));
    SetRowCount(rowCount);
    SetEditing(true);
    setCurrentCell(FixedCount, FixedCount, QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::SetRowCount(int rows)
{
    setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columnCount(); ++c)
            ItemAt(c, r);
    }
}

QTableWidgetItem *TStringGrid::ItemAt(int col, int row)
{
    QTableWidgetItem *it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        // Fixed cells are neither selectable nor reachable by the cursor keys.
        if (row < FixedCount || col < FixedCount)
            it->setFlags(Qt::NoItemFlags);
        else
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        setItem(row, col, it);
    }
    return it;
}

void TStringGrid::SetColWidth(int col, int width)
{
    // Qt counts the grid line inside the column; the cell keeps its full width.
    setColumnWidth(col, width + 1);
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height + 1);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height + 1);
}

QString TStringGrid::Cells(int col, int row) const
{
    if (FEditor && FEditorIndex.isValid() && FEditorIndex.row() == row && FEditorIndex.column() == col)
        return FEditor->text();
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return;
    ItemAt(col, row)->setText(text);
    if (FEditor && FEditorIndex.isValid() && FEditorIndex.row() == row && FEditorIndex.column() == col &&
        FEditor->text() != text)
        FEditor->setText(text);
}

int TStringGrid::Col() const
{
    return currentColumn();
}

int TStringGrid::Row() const
{
    return currentRow();
}

void TStringGrid::SelectCell(int col, int row)
{
    setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::SetEditing(bool editing)
{
    FEditing = editing;
    setEditTriggers(editing ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

int TStringGrid::TextRoom(int col) const
{
    // Qt counts the grid line inside the column.
    return columnWidth(col) - 1 - TextLeft - TextRight;
}

QFont TStringGrid::FixedCellFont(int col, int row) const
{
    QFont drawn = font();
    const QTableWidgetItem *it = item(row, col);
    if (!it)
        return drawn;
    // Headings are laid out for the original platform's font; the font drawn
    // here may be wider, and a cut heading cannot be read.
    const QString text = it->text();
    const int room = TextRoom(col);
    int pixels = QFontInfo(drawn).pixelSize();
    while (pixels > SmallestPixels && QFontMetrics(drawn).horizontalAdvance(text) > room) {
        --pixels;
        drawn.setPixelSize(pixels);
    }
    return drawn;
}

int TStringGrid::EditorCol() const
{
    return FEditor && FEditorIndex.isValid() ? FEditorIndex.column() : -1;
}

void TStringGrid::AttachEditor(QLineEdit *editor, const QModelIndex &index)
{
    FEditor = editor;
    FEditorIndex = index;
    editor->installEventFilter(this);
}

bool TStringGrid::PassKeyPress(QKeyEvent *event)
{
    const auto typed = TypedChar(event);
    if (!typed || !OnKeyPress)
        return true;
    QChar key = *typed;
    OnKeyPress(this, key);
    return !key.isNull();
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    if (!PassKeyPress(event)) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TStringGrid::keyReleaseEvent(QKeyEvent *event)
{
    QTableWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && OnKeyUp)
        OnKeyUp(this, event->key());
}

bool TStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEditor) {
        if (event->type() == QEvent::KeyPress && !PassKeyPress(static_cast<QKeyEvent *>(event)))
            return true;
        // The press has changed the text already, so the handler sees the new one.
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->isAutoRepeat() && OnKeyUp)
                OnKeyUp(this, key->key());
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void TStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableWidget::currentChanged(current, previous);
    if (current.isValid() && OnSelectCell)
        OnSelectCell(this, current.column(), current.row());
}

void TStringGrid::keyboardSearch(const QString &)
{
    // Typing is for editing; it never jumps to a cell that starts with the letter.
}

void TStringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A cancelled edit must not leave its text standing in for the cell's.
    if (editor == FEditor)
        FEditor = nullptr;
    // The editor's Tab asks for the next cell; without tab navigation the grid
    // hands the focus on instead, as the key does when no editor is open.
    if (!tabKeyNavigation() &&
        (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)) {
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}

bool TStringGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Every way of opening an editor passes here, some of them ignoring the
    // edit triggers; the editing option must hold for all.
    if (!FEditing)
        return false;
    return QTableWidget::edit(index, trigger, event);
}
