#pragma once
// The window of beamspot: one radiator at the plot's origin, beam along +X.
// Inputs -> RxSpinEdit_HeightChange copies them into the record -> the 200 ms
// refresh timer repaints PaintBox1 -> PaintBox1Paint traces and draws.

#include <QWidget>
#include <optional>

#include "footprint/TRadiatorInfo.h"

class QComboBox;
class QFont;
class QLabel;
class QImage;
class QPushButton;
class QTimer;
class TPaintBox;
class TRxSpinEdit;
class Prompts;
class FormPrinter;

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    TForm1(Prompts &prompts, FormPrinter &printer, QWidget *parent = nullptr);
    ~TForm1() override;

    // The window's font. The programs make it the application's font too, so
    // that their dialogs match the window and no second font is loaded.
    static QFont WindowFont();

    static constexpr int DesignClientWidth = 1016;
    static constexpr int DesignClientHeight = 741;

    // The whole window's height, caption and borders included.
    int OuterHeight() const;
    // Caption and borders: as the platform reports them once the window is
    // shown (none where it reports none), or as given here, for tests.
    int FrameHeight() const;
    void SetFrameHeight(std::optional<int> height);

    QLabel *Label1, *Label2, *Label3, *Label4;
    TRxSpinEdit *RxSpinEdit_Channels;
    QComboBox *ComboBox_Type;
    TRxSpinEdit *RxSpinEdit_Height;
    TRxSpinEdit *RxSpinEdit_a;
    QPushButton *Button_Print, *Button_Save, *Button_Close;
    QWidget *Panel1;
    TPaintBox *PaintBox1;
    QTimer *Timer_Refresh;

    TRadiatorList RadiatorList;
    double ViewExtentX = 32;
    double ViewExtentY = 20;
    int Channels = 1;

    void FormCreate();
    void FormDestroy();
    void RxSpinEdit_HeightChange();
    void Timer_RefreshTimer();
    void Button_PrintClick();
    void Button_SaveClick();
    void Button_CloseClick();
    void PaintBox1Paint(QImage &image);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    Prompts &FPrompts;
    FormPrinter &FPrinter;
    std::optional<int> FGivenFrameHeight;
    int FShownFrameHeight = 0; // the frame the plot was last repainted for

    void LearnFrame();
};
