#pragma once
// A grid of text cells addressed (column, row), with a fixed header row and
// column drawn as buttons, and an in-place editor: while the editor is open
// on a cell, that cell's text is the editor's text, and setting the cell sets
// the editor. Typed characters reach OnKeyPress first (it may refuse them by
// setting them to 0), key releases reach OnKeyUp, and every move of the
// current cell reaches OnSelectCell. Editing is an option switched at run time:
// while it is off no editor opens, whatever the key or click. Tab and
// Shift+Tab never move between cells; from the editor too they leave the grid
// for the next or previous control of the window.

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

#include <functional>

class TStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    // Counts include the fixed row and column.
    TStringGrid(int colCount, int rowCount, QWidget *parent = nullptr);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void SetRowCount(int rows);
    void SetColWidth(int col, int width);
    void SetDefaultRowHeight(int height);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);

    // The current cell; starts at the first cell after the fixed ones.
    int Col() const;
    int Row() const;
    // Selects a cell as a click would, OnSelectCell included.
    void SelectCell(int col, int row);

    bool Editing() const { return FEditing; }
    void SetEditing(bool editing);
    // The font a fixed cell's text is drawn in: the grid's font, made smaller
    // where the text would not fit the cell whole.
    QFont FixedCellFont(int col, int row) const;
    // Room for text inside a cell of that column, beside the margins.
    int TextRoom(int col) const;

    // The open in-place editor, or null.
    QLineEdit *InplaceEditor() const { return FEditor; }
    int EditorCol() const;

    std::function<void(TStringGrid *grid, QChar &key)> OnKeyPress;
    std::function<void(TStringGrid *grid, int key)> OnKeyUp;
    std::function<void(TStringGrid *grid, int col, int row)> OnSelectCell;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    class Delegate;
    friend class Delegate;

    // False when OnKeyPress refused the character.
    bool PassKeyPress(QKeyEvent *event);
    void AttachEditor(QLineEdit *editor, const QModelIndex &index);
    QTableWidgetItem *ItemAt(int col, int row);

    bool FEditing = true;
    QPointer<QLineEdit> FEditor;
    QPersistentModelIndex FEditorIndex;
};
