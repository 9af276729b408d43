#pragma once
// The venue's dialog, beside the window (modeless, so that the plot can be
// drawn on while it is open): the plot tools, the areas' names, the
// obstacles' heights, the receivers' tilt and half angle, the imports
// (seats from CSV, seats in rows over an area, areas, obstacles and seats
// from the floor plan's DXF drawing) and the seat list by margin. Every
// change is one undo step of the room model; an import with a bad row keeps
// nothing and names the lines.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "floorplan/DxfVenueImport.h"
#include "reception/SeatVerdict.h"
#include "reception/VenueImport.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class Prompts;
class RoomModel;
class SeatListModel;
class VenueTools;
struct RoomChange;

// The problems of an import as the planner reads them: "Line 3: ..." each,
// at most a dozen and how many more.
QString ImportProblemsText(const std::vector<ImportProblem> &problems);

class VenueDialog : public QDialog
{
    Q_OBJECT
public:
    VenueDialog(RoomModel &model, VenueTools &tools, Prompts &prompts, QWidget *parent);

    // The verdicts the seat list shows.
    std::function<const std::optional<std::vector<SeatVerdict>> &()> Verdicts;
    // The floor plan's DXF drawing and how it lies in the room; unset or
    // empty content: no drawing to import from.
    std::function<std::pair<DxfVenueContent, DxfToRoom>()> Drawing;

    // The imports; false, with the reason told and nothing changed, when the
    // file or a row is bad.
    bool ImportSeatsCsvFile(const QString &fileName);
    bool GenerateRows(int area, const SeatRows &rows);
    bool ImportFromDrawing(int kind, const QString &name, bool rotationAsFacing);

    // Fills the tables from the room again (names, heights, seats).
    void Refresh();

    QButtonGroup *Tools;
    QTableWidget *Table_Areas, *Table_Obstacles;
    QDoubleSpinBox *Edit_Bottom, *Edit_Top, *Edit_Tilt, *Edit_HalfAngle;
    QDoubleSpinBox *Edit_SeatPitch, *Edit_RowPitch, *Edit_Direction, *Edit_Facing;
    QCheckBox *Check_Facing, *Check_RotationFacing, *Check_Verdicts;
    QComboBox *Combo_DxfKind, *Combo_DxfName;
    QPushButton *Button_Csv, *Button_Rows, *Button_Dxf, *Button_DxfRead;
    QTableView *View_Seats;
    SeatListModel *SeatModel;
    QLabel *Label_Problems;

protected:
    // Closed, the dialog leaves the plot to the radiators again.
    void hideEvent(QHideEvent *event) override;

private:
    void RoomChanged(const RoomChange &change);
    void AreaEdited(int row, int column);
    void ObstacleEdited(int row, int column);
    void ReceiversEdited();
    void ReadDrawing();
    void FillDxfNames();
    void Report(const QString &title, const std::vector<ImportProblem> &problems);

    RoomModel &FModel;
    VenueTools &FTools;
    Prompts &FPrompts;
    bool FFilling = false;
    std::optional<std::pair<DxfVenueContent, DxfToRoom>> FDrawing;
};
