#include "room/TForm2.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "footprint/RadiatorColors.h"
#include "footprint/SaveWindowBitmap.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/TColor.h"
#include "room/TFrame3.h"

namespace {

QLabel *MakeHeading(QWidget *parent, const char *text, int left, int width, int pixelSize)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(left, 0, width, TForm2::TopHeight);
    label->setAlignment(Qt::AlignCenter);
    if (pixelSize != 0) {
        QFont font = label->font();
        font.setPixelSize(pixelSize);
        label->setFont(font);
    }
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *text, int left, int width = 75)
{
    auto *button = new QPushButton(QString::fromLatin1(text), parent);
    button->setGeometry(left, 8, width, 25);
    // Return in a box must not press a button: no button is the default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

int ScrollBoxHeight(int rows)
{
    const long long height = 38LL * std::max(rows, 0) + 4;
    return int(std::min<long long>(height, TForm2::MaxScrollBoxHeight));
}

TForm2::TForm2(RoomState &room, QWidget *mainPaintBox, Prompts &prompts, FormPrinter &printer, QWidget *parent)
    : QDialog(parent), FRoom(room), FMainPaintBox(mainPaintBox), FPrompts(prompts), FPrinter(printer)
{
    setWindowTitle(QStringLiteral("Setup"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    font.setBold(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(pal);
    setAutoFillBackground(true);

    Panel_Top = new QWidget(this);
    Label_Model = MakeHeading(Panel_Top, "Radiator Model", 48, 121, 0);
    Label_Height = MakeHeading(Panel_Top, "Height\n[m]", 176, 80, 0);
    Label_X = MakeHeading(Panel_Top, "X Position\n[m]", 264, 80, 0);
    Label_Y = MakeHeading(Panel_Top, "Y Position\n[m]", 352, 80, 0);
    Label_Beta = MakeHeading(Panel_Top, "Vertical angle\n[degrees]", 440, 80, 11);
    Label_Alpha = MakeHeading(Panel_Top, "Horizontal angle\n[degrees]", 520, 97, 11);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // rows always fit across
    ScrollBox1->setWidgetResizable(false);
    FRowArea = new QWidget;
    ScrollBox1->setWidget(FRowArea);

    Panel_Bottom = new QWidget(this);
    Button_Add = MakeButton(Panel_Bottom, "Add", 16);
    Button_Delete = MakeButton(Panel_Bottom, "Delete", 112);
    Button_Print = MakeButton(Panel_Bottom, "Print", 248);
    Button_SaveAs = MakeButton(Panel_Bottom, "Save to bmp", 345, 104);
    Button_Close = MakeButton(Panel_Bottom, "Close", 540);

    FormCreate();

    // Centred on the screen, not on the main window.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    connect(Button_Add, &QPushButton::clicked, this, &TForm2::Button_AddClick);
    connect(Button_Delete, &QPushButton::clicked, this, &TForm2::Button_DeleteClick);
    connect(Button_Print, &QPushButton::clicked, this, &TForm2::Button_PrintClick);
    connect(Button_SaveAs, &QPushButton::clicked, this, &TForm2::Button_SaveAsClick);
    connect(Button_Close, &QPushButton::clicked, this, &TForm2::Button_CloseClick);
}

TForm2::~TForm2()
{
    FormDestroy();
}

void TForm2::FormCreate()
{
    FFrames.clear();
    FRadioButtons.clear();
    BuildRows();
}

void TForm2::FormDestroy()
{
    FreeRows();
}

void TForm2::FreeRows()
{
    for (TFrame3 *frame : FFrames)
        delete frame;
    for (QRadioButton *button : FRadioButtons)
        delete button;
    FFrames.clear();
    FRadioButtons.clear();
}

void TForm2::BuildRows()
{
    // Rows go first: a row that still had the focus when the box is hidden
    // would write its record, which Delete may have freed already.
    FreeRows();
    ScrollBox1->hide();

    const int count = int(FRoom.RadiatorList.size());
    FRowArea->resize(8 + TFrame3::RowWidth, TFrame3::RowHeight * count);
    for (int i = 0; i < count; ++i) {
        const int top = i * TFrame3::RowHeight;
        auto *frame = new TFrame3(FRoom, FMainPaintBox, FRowArea);
        frame->hide();
        FFrames.push_back(frame);
        frame->move(8, top);
        frame->SetRadiator(FRoom.RadiatorList[std::size_t(i)].get());
        frame->ShowRadiator();
        frame->show();

        auto *button = new QRadioButton(QString::number(i + 1), FRowArea);
        FRadioButtons.push_back(button);
        button->setGeometry(8, top + 10, 36, 17);
        QPalette pal = button->palette();
        pal.setColor(QPalette::WindowText, ToQColor(RadiatorColor(i + 1)));
        button->setPalette(pal);
        button->show();
    }

    const int scrollHeight = ScrollBoxHeight(count);
    setFixedSize(DesignClientWidth, scrollHeight + TopHeight + BottomHeight);
    ScrollBox1->show();
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int bottomTop = std::max(TopHeight, height() - BottomHeight);
    Panel_Top->setGeometry(0, 0, width(), TopHeight);
    ScrollBox1->setGeometry(0, TopHeight, width(), bottomTop - TopHeight);
    Panel_Bottom->setGeometry(0, bottomTop, width(), BottomHeight);
    Button_Close->move(width() - 20 - Button_Close->width(), Button_Close->y());
}

void TForm2::Button_AddClick()
{
    FRoom.RadiatorList.push_back(MakeDefaultRadiator());
    // A new radiator is a change to the room like any row edit.
    FRoom.ParamsSaved = false;
    BuildRows();
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->maximum());
    RepaintPlot();
}

void TForm2::Button_DeleteClick()
{
    const auto selected = std::find_if(FRadioButtons.begin(), FRadioButtons.end(),
                                       [](const QRadioButton *button) { return button->isChecked(); });
    if (selected == FRadioButtons.end())
        return;
    const auto index = std::size_t(selected - FRadioButtons.begin());
    if (index >= FRoom.RadiatorList.size())
        return;
    FRoom.RadiatorList.erase(FRoom.RadiatorList.begin() + std::ptrdiff_t(index));
    // Losing a radiator is a change to the room like any row edit.
    FRoom.ParamsSaved = false;
    BuildRows();
    RepaintPlot();
}

void TForm2::Button_PrintClick()
{
    FPrinter.Print(this, PrintSettings{PrintOrientation::Portrait, PrintScale::FitToPage}, FPrompts);
}

void TForm2::Button_SaveAsClick()
{
    SaveWindowBitmap(this, nullptr, FPrompts);
}

void TForm2::Button_CloseClick()
{
    close();
}

void TForm2::RepaintPlot()
{
    if (FMainPaintBox)
        FMainPaintBox->repaint();
}
