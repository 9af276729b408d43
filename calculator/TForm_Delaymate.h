#pragma once
// The calculator's one window. Data path: the delay per metre, the mode, the
// master-to-slave length and the cable tables are typed in (the key handlers
// filter and correct them in place); Calculate reads them into a
// DelaySwitchInput, ComputeDelaySwitches turns it into settings, and the
// handler writes them into column 2 of the grids in use.

#include "stdctrls/TBevel.h"
#include "stdctrls/TEdit.h"
#include "stdctrls/TImage.h"
#include "stdctrls/TLabeledEdit.h"
#include "stdctrls/TRadioGroup.h"
#include "stdctrls/TStringGrid.h"

#include <QLabel>
#include <QWidget>

#include <array>
#include <cstdint>

class DisplayText;
class Prompts;
class TAutoPanel;
class TButtonComp;

class TForm_Delaymate : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 1016;
    static constexpr int ClientHeight = 734;

    TForm_Delaymate(DisplayText &texts, Prompts &prompts, QWidget *parent = nullptr);

    QLabel *Label_CableDelayPerMeter;
    TEdit *Edit_CableDelayPerMeter;
    QLabel *Label_nsPerMeter;
    QLabel *Label_MaxLength;
    TRadioGroup *RadioGroup_Transmitter;
    TAutoPanel *AutoPanel_Master;
    TImage *Image_Master;
    QLabel *Label_Master;
    TBevel *Bevel1;
    TBevel *Bevel2;
    TAutoPanel *AutoPanel_Slave;
    TImage *Image_Slave;
    QLabel *Label_Slave;
    TBevel *Bevel3;
    TLabeledEdit *LabeledEdit_CableLengthFromMasterToSlave;
    TStringGrid *StringGrid1;
    TStringGrid *StringGrid2;
    TStringGrid *StringGrid3;
    TStringGrid *StringGrid4;
    TStringGrid *StringGrid5;
    TStringGrid *StringGrid6;
    TStringGrid *StringGrid7;
    TStringGrid *StringGrid8;
    TButtonComp *Button_Calculate;

    // The cell last reported by any grid's selection, whichever grid it was.
    std::int32_t CurrentCol = 1;
    std::int32_t CurrentRow = 1;

    // StringGrid1 .. StringGrid8 by index 0 .. 7.
    TStringGrid *CableGrid(int index) const { return FGrids[size_t(index)]; }

    void FormCreate();
    void FormClose();
    void Edit_CableDelayPerMeterKeyPress(QChar &key);
    void Edit_CableDelayPerMeterExit();
    void LabeledEdit_CableLengthFromMasterToSlaveKeyPress(QChar &key);
    void LabeledEdit_CableLengthFromMasterToSlaveChange();
    void StringGrid1KeyPress(TStringGrid *grid, QChar &key);
    void StringGrid1KeyUp(TStringGrid *grid);
    void StringGrid1SelectCell(TStringGrid *grid, int col, int row);
    void RadioGroup_TransmitterClick();
    void Button_CalculateClick();

    void ApplyTexts();
    void InitCableGrids();
    void UpdateTransmitterLayout();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void SetTabOrder();
    void ConnectHandlers();
    void ShowWarning(const char *messageKey, QWidget *focus);
    void SetMaxLengthLabel(const QString &text);

    DisplayText &FTexts;
    Prompts &FPrompts;
    std::array<TStringGrid *, 8> FGrids{};
};
