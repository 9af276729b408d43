/*
 * Shows the footprint of a single radiator and redraws it as the inputs change. An edit goes to
 * RxSpinEdit_HeightChange, which writes the radiator record and starts the timer; the timer's tick
 * repaints the plot from that record. RadiatorList holds exactly one record from FormCreate until
 * FormDestroy, and the edit handler relies on it. The plot's frame also depends on the height of
 * the window's own frame, so LearnFrame watches for that and asks for a repaint when it changes.
 */
#include "single/TForm1.h"

#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <numbers>

#include "footprint/ModelCoefficients.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotPanel.h"
#include "footprint/SaveWindowBitmap.h"
#include "platform/FormPrinter.h"
#include "platform/Rounding.h"
#include "platform/TColor.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

QLabel *MakeLabel(QWidget *parent, const char *text, int left, int top)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->move(left, top);
    // Has to come before the widening below, which it would otherwise undo.
    label->adjustSize();
    // Room for the bold copy the window style draws one pixel to the right.
    label->resize(label->width() + 1, label->height());
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *text, QRect place)
{
    auto *button = new QPushButton(QString::fromLatin1(text), parent);
    button->setGeometry(place);
    return button;
}

} // namespace

TForm1::TForm1(Prompts &prompts, FormPrinter &printer, QWidget *parent)
    : QWidget(parent), FPrompts(prompts), FPrinter(printer)
{
    setWindowTitle(QStringLiteral("Coverplot  (For One Radiator) 1.0"));
    setFont(WindowFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);

    Label4 = MakeLabel(this, "Channels", 8, 4);
    RxSpinEdit_Channels = TRxSpinEdit::Create(this, {8, 24, 65, 24}, TRxSpinEdit::vtInteger, 0, 1, 32, 1);
    RxSpinEdit_Channels->SetValue(1);
    Label3 = MakeLabel(this, "Radiator Model", 88, 4);
    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setGeometry(88, 24, 121, 24);
    Label1 = MakeLabel(this, "Height", 224, 4);
    RxSpinEdit_Height = TRxSpinEdit::Create(this, {224, 24, 65, 24}, TRxSpinEdit::vtFloat, 1, 0, 25, 0.5);
    RxSpinEdit_Height->SetValue(6);
    Label2 = MakeLabel(this, "Angle", 304, 4);
    RxSpinEdit_a = TRxSpinEdit::Create(this, {304, 24, 65, 24}, TRxSpinEdit::vtInteger, 0, 0, 90, 1);
    RxSpinEdit_a->SetValue(30);
    Button_Print = MakeButton(this, "Print", {416, 16, 75, 25});
    Button_Save = MakeButton(this, "Save to bmp", {512, 16, 105, 25});
    Button_Close = MakeButton(this, "Close", {925, 16, 75, 25});

    const PlotPanel plot = MakePlotPanel(this);
    Panel1 = plot.Panel;
    PaintBox1 = plot.PaintBox;

    Timer_Refresh = new QTimer(this);
    // The timer repeats, but its handler stops it at the first tick, so each start leads to one
    // repaint 200 ms later.
    Timer_Refresh->setInterval(200);
    Timer_Refresh->setSingleShot(false);

    // Panel1 takes no focus; the rest follow the window's keyboard order.
    setTabOrder(Button_Print, Button_Save);
    setTabOrder(Button_Save, RxSpinEdit_Height);
    setTabOrder(RxSpinEdit_Height, RxSpinEdit_a);
    setTabOrder(RxSpinEdit_a, Button_Close);
    setTabOrder(Button_Close, ComboBox_Type);
    setTabOrder(ComboBox_Type, RxSpinEdit_Channels);

    resize(DesignClientWidth, DesignClientHeight);
    // Close follows the right edge; narrower, it would cover Save to bmp.
    setMinimumWidth(Button_Save->geometry().right() + 1 + 8 + Button_Close->width() + 16);
    // Comes after the controls, which it fills, and before the connections, so that the values it
    // sets don't count as edits and start a refresh.
    FormCreate();

    connect(RxSpinEdit_Channels, &TRxSpinEdit::OnChange, this, &TForm1::RxSpinEdit_HeightChange);
    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this, &TForm1::RxSpinEdit_HeightChange);
    connect(RxSpinEdit_Height, &TRxSpinEdit::OnChange, this, &TForm1::RxSpinEdit_HeightChange);
    connect(RxSpinEdit_a, &TRxSpinEdit::OnChange, this, &TForm1::RxSpinEdit_HeightChange);
    connect(Timer_Refresh, &QTimer::timeout, this, &TForm1::Timer_RefreshTimer);
    connect(Button_Print, &QPushButton::clicked, this, &TForm1::Button_PrintClick);
    connect(Button_Save, &QPushButton::clicked, this, &TForm1::Button_SaveClick);
    connect(Button_Close, &QPushButton::clicked, this, &TForm1::Button_CloseClick);
    PaintBox1->OnPaint = [this](QImage &image) { PaintBox1Paint(image); };
}

// The record goes first; the child widgets are deleted afterwards by the base class.
TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::FormDestroy()
{
    RadiatorList.clear(); // the list owns its records
}

// Sized in pixels, not points, because the controls have fixed pixel places and would not grow
// along with the text.
QFont TForm1::WindowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// The record has to agree with what the constructor put into the controls, since no edit has
// copied them over yet: height 6, and pi/6, which is the 30 degrees of the angle box. Type 1
// matches the list's index 0 plus one.
void TForm1::FormCreate()
{
    ViewExtentX = 32;
    ViewExtentY = 20;
    Channels = 1;

    auto radiator = std::make_unique<TRadiatorInfo>();
    radiator->RType = 1;
    radiator->RHeight = 6;
    radiator->Beta = std::numbers::pi / 6;
    RadiatorList.clear();
    RadiatorList.push_back(std::move(radiator));

    ComboBox_Type->clear();
    ComboBox_Type->addItem(QString::fromLatin1(OfferedModelName));
    ComboBox_Type->setCurrentIndex(0);
    RxSpinEdit_Channels->SetValue(Channels);
}

// Serves all four inputs: whichever changed, it reads every one of them again, so the record can't
// end up half updated.
void TForm1::RxSpinEdit_HeightChange()
{
    TRadiatorInfo &radiator = *RadiatorList.front();
    radiator.RType = ComboBox_Type->currentIndex() + 1;
    radiator.RHeight = RxSpinEdit_Height->Value();
    // The box holds degrees, the record radians: 30 becomes about 0.524.
    radiator.Beta = RxSpinEdit_a->Value() * std::numbers::pi / 180;
    // Rounded first and then held to 1 to 32, so 0 would give 1 and 40 would give 32.
    Channels = std::clamp(RoundToIntSaturated(RxSpinEdit_Channels->Value()), 1, 32);
    // A running timer is left alone. Restarting it at each edit would put the repaint off for as
    // long as the edits keep coming; this way a held spin button still redraws about five times a
    // second.
    if (!Timer_Refresh->isActive())
        Timer_Refresh->start();
}

// Stopped before painting, so that the next edit finds the timer idle and can start it again. The
// repaint happens at once, within this call.
void TForm1::Timer_RefreshTimer()
{
    Timer_Refresh->stop();
    PaintBox1->repaint();
}

// The frame is worked out anew from the image's size at each paint, so a resized plot needs no
// other bookkeeping.
void TForm1::PaintBox1Paint(QImage &image)
{
    const PlotFrame frame =
        ComputePlotFrame(image.width(), image.height(), ViewExtentX, ViewExtentY, SingleRadiatorLayout, OuterHeight());
    PaintPlot(image, frame, GridOutline{}, font(), RadiatorList, Channels);
}

void TForm1::Button_PrintClick()
{
    // Proportional shrinks to the page where the resolutions' scale would not
    // fit, rather than clipping the window on paper.
    FPrinter.Print(this, PrintSettings{PrintOrientation::Current, PrintScale::Proportional}, FPrompts);
}

void TForm1::Button_SaveClick()
{
    SaveWindowBitmap(this, PaintBox1, FPrompts);
}

void TForm1::Button_CloseClick()
{
    close();
}

// Client area plus window frame: 700 pixels with a frame of 30 give 730. The plot's frame is
// computed from this and not from the client height alone.
int TForm1::OuterHeight() const
{
    return height() + FrameHeight();
}

// A height set through SetFrameHeight wins over the measured one. The measured one is held at zero
// or above.
int TForm1::FrameHeight() const
{
    if (FGivenFrameHeight)
        return *FGivenFrameHeight;
    // Before the window manager has framed the window this is the bare
    // client area; LearnFrame repaints once the frame is known.
    return std::max(0, frameGeometry().height() - height());
}

// No value goes back to measuring. The plot is repainted only if the height in force really
// changes.
void TForm1::SetFrameHeight(std::optional<int> height)
{
    FGivenFrameHeight = height;
    LearnFrame();
}

// Compares with the height last acted on, so the many move events of a dragged window cost a
// comparison each and not a repaint.
void TForm1::LearnFrame()
{
    const int frame = FrameHeight();
    if (frame == FShownFrameHeight)
        return;
    FShownFrameHeight = frame;
    // The origin row depends on the frame, which the window manager may
    // report only after the first paint.
    PaintBox1->update();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    LearnFrame();
}

// A move is another chance to notice a frame that wasn't known yet when the window was shown.
void TForm1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    LearnFrame();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Panel1 keeps its distance to all four edges, Button_Close to the right.
    LayOutPlotPanel({Panel1, PaintBox1}, this);
    // The 16 pixels are the same margin that the minimum width allows for. Save to bmp ends at
    // 617, so the narrowest window is 617 + 8 + 75 + 16 = 716 wide; Close then starts at 625, 8
    // pixels clear of it.
    Button_Close->move(width() - 16 - Button_Close->width(), Button_Close->y());
}
