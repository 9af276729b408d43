#include "room/TForm2.h"

#include "platform/ScreenPlacement.h"
#include "room/UndoShortcuts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "footprint/RadiatorColors.h"
#include "footprint/SaveWindowBitmap.h"
#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/TColor.h"
#include "room/TFrame3.h"
#include "stdctrls/TRxSpinEdit.h"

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

RowNumberPlace PlaceRowNumber(int number, const QFont &font, const QStyle *style)
{
    if (number < 100)
        return {8, 36, font};
    // Three digits and more do not fit the design's 36 pixels: take the whole
    // margin left of the model box, and narrow the digits until they fit.
    const int left = 0;
    const int width = 8 + 40; // the row's place and the model box's place in it
    const int textRoom = width - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) - 1;
    const QString text = QString::number(number);
    QFont narrow = font;
    for (int pixelSize = std::max(font.pixelSize(), 8); pixelSize >= 7; --pixelSize) {
        narrow.setPixelSize(pixelSize);
        for (int stretch = QFont::Unstretched; stretch >= QFont::ExtraCondensed; stretch -= 5) {
            narrow.setStretch(stretch);
            if (QFontMetrics(narrow).horizontalAdvance(text) <= textRoom)
                return {left, width, narrow};
        }
    }
    return {left, width, narrow};
}

int ScrollBoxHeight(int rows)
{
    const long long height = 38LL * std::max(rows, 0) + 4;
    return int(std::min<long long>(height, TForm2::MaxScrollBoxHeight));
}

TForm2::TForm2(RoomModel &model, Prompts &prompts, FormPrinter &printer, QWidget *parent)
    : QDialog(parent), FModel(model), FRoom(model.State()), FPrompts(prompts), FPrinter(printer)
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

    connect(ScrollBox1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceRows(); });
    FormCreate();

    // Centred on the screen, not on the main window.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    connect(Button_Add, &QPushButton::clicked, this, &TForm2::Button_AddClick);
    connect(Button_Delete, &QPushButton::clicked, this, &TForm2::Button_DeleteClick);
    connect(Button_Print, &QPushButton::clicked, this, &TForm2::Button_PrintClick);
    connect(Button_SaveAs, &QPushButton::clicked, this, &TForm2::Button_SaveAsClick);
    connect(Button_Close, &QPushButton::clicked, this, &TForm2::Button_CloseClick);
    connect(&FModel, &RoomModel::Changed, this, &TForm2::RoomChanged);
    AddUndoShortcuts(this, FModel.UndoStack());
    Button_Add->setEnabled(RowCount() < MaxRoomRadiators);
}

TForm2::~TForm2()
{
    FormDestroy();
}

void TForm2::FormCreate()
{
    FreeRows();
    BuildRows();
}

void TForm2::FormDestroy()
{
    FreeRows();
}

void TForm2::FreeRows()
{
    for (RowSlot &slot : FSlots) {
        delete slot.Frame;
        delete slot.Radio;
    }
    FSlots.clear();
    FFirstBound = 0;
    FLastBound = -1;
}

void TForm2::BuildRows()
{
    ScrollBox1->hide();
    FSelected = -1;
    SizeRowArea();
    PlaceRows(true);
    ScrollBox1->show();
}

void TForm2::SizeRowArea()
{
    const int count = RowCount();
    FRowArea->resize(8 + TFrame3::RowWidth, TFrame3::RowHeight * count);
    // The rows scroll: on a small (or scaled) screen they shrink, the headings and buttons stay.
    const QSize size(DesignClientWidth, HeightInsideScreen(*this, ScrollBoxHeight(count) + TopHeight + BottomHeight,
                                                           TopHeight + BottomHeight + TFrame3::RowHeight));
    if (size != this->size() || minimumSize() != maximumSize())
        setFixedSize(size);
}

TForm2::RowSlot &TForm2::SlotFor(int index)
{
    const auto at = std::size_t(index % PoolRows);
    while (FSlots.size() <= at) {
        // Rows first, radio buttons after them: the numbers lie over the
        // rows' empty left margins and must stay on top.
        RowSlot slot{new TFrame3(FModel, FRowArea), nullptr, -1};
        slot.Frame->hide();
        FSlots.push_back(slot);
    }
    for (RowSlot &slot : FSlots)
        if (!slot.Radio) {
            slot.Radio = new QRadioButton(FRowArea);
            slot.Radio->hide();
            QRadioButton *radio = slot.Radio;
            connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) { RadioToggled(radio, checked); });
        }
    return FSlots[at];
}

const TForm2::RowSlot *TForm2::BoundSlot(int index) const
{
    if (index < 0 || FSlots.empty())
        return nullptr;
    const RowSlot &slot = FSlots[std::size_t(index % PoolRows) % FSlots.size()];
    return slot.Index == index ? &slot : nullptr;
}

TFrame3 *TForm2::FrameAt(int index) const
{
    const RowSlot *slot = BoundSlot(index);
    return slot ? slot->Frame : nullptr;
}

QRadioButton *TForm2::RadioButtonAt(int index) const
{
    const RowSlot *slot = BoundSlot(index);
    return slot ? slot->Radio : nullptr;
}

void TForm2::PlaceRows(bool rebindAll)
{
    const int count = RowCount();
    const int top = ScrollBox1->verticalScrollBar()->value();
    // Every row the largest view can cut, whatever the view's height now: the
    // viewport learns its height only after a pending resize.
    const int first = std::max(0, top / TFrame3::RowHeight - SpareRows);
    const int last = std::min(count - 1, (top + MaxScrollBoxHeight - 1) / TFrame3::RowHeight + SpareRows);

    bool changed = false;
    for (RowSlot &slot : FSlots)
        if (slot.Index >= 0 && (slot.Index < first || slot.Index > last)) {
            ReleaseFocusFrom(slot);
            slot.Frame->hide();
            slot.Radio->hide();
            slot.Frame->SetRadiator(nullptr);
            slot.Index = -1;
            changed = true;
        }
    for (int i = first; i <= last; ++i) {
        RowSlot &slot = SlotFor(i);
        if (slot.Index != i || rebindAll) {
            BindSlot(slot, i);
            changed = true;
        }
    }
    FFirstBound = first;
    FLastBound = last;
    if (changed)
        ChainTabOrder();
}

void TForm2::ReleaseFocusFrom(const RowSlot &slot)
{
    // A box left by the keyboard writes its record, so it must be left while
    // the row still shows that record.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (slot.Frame->isAncestorOf(focus) || focus == slot.Radio))
        focus->clearFocus();
}

void TForm2::BindSlot(RowSlot &slot, int index)
{
    if (slot.Index != index)
        ReleaseFocusFrom(slot);
    slot.Index = index;
    const int top = index * TFrame3::RowHeight;
    slot.Frame->move(8, top);
    slot.Frame->SetRadiator(FRoom.RadiatorList[std::size_t(index)].get(), index);
    slot.Frame->ShowRadiator();
    slot.Frame->show();

    const int number = index + 1;
    QRadioButton *radio = slot.Radio;
    radio->setText(QString::number(number));
    const RowNumberPlace place = PlaceRowNumber(number, font(), radio->style());
    radio->setFont(place.Font);
    radio->setGeometry(place.Left, top + 10, place.Width, 17);
    QPalette pal = radio->palette();
    pal.setColor(QPalette::WindowText, ToQColor(RadiatorColor(number)));
    radio->setPalette(pal);
    ShowSelection(slot);
    radio->show();
}

void TForm2::ShowSelection(RowSlot &slot)
{
    QRadioButton *radio = slot.Radio;
    const bool selected = slot.Index >= 0 && slot.Index == FSelected;
    if (radio->isChecked() == selected)
        return;
    if (selected) {
        radio->setChecked(true);
    } else {
        // An exclusive radio button cannot be cleared on its own.
        const QSignalBlocker block(radio);
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

void TForm2::RadioToggled(QRadioButton *radio, bool checked)
{
    if (!checked)
        return;
    for (const RowSlot &slot : FSlots)
        if (slot.Radio == radio && slot.Index >= 0)
            FSelected = slot.Index;
}

void TForm2::ChainTabOrder()
{
    // Through a row from left to right, then its number, then the next row.
    QWidget *previous = nullptr;
    for (int i = FFirstBound; i <= FLastBound; ++i) {
        const RowSlot *slot = BoundSlot(i);
        if (!slot)
            continue;
        TFrame3 *row = slot->Frame;
        for (QWidget *next :
             std::initializer_list<QWidget *>{row->ComboBox_Type, row->RxSpinEdit_Height, row->RxSpinEdit_X,
                                              row->RxSpinEdit_Y, row->RxSpinEdit_b, row->RxSpinEdit_a, slot->Radio}) {
            if (previous)
                setTabOrder(previous, next);
            previous = next;
        }
    }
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
    if (!FModel.AddRadiator(*MakeDefaultRadiator()))
        return;
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(bar->maximum());
    if (bar->value() == before) // no scroll, so nothing placed the new row yet
        PlaceRows();
}

void TForm2::Button_DeleteClick()
{
    const int index = FSelected;
    if (index < 0 || index >= RowCount())
        return;
    // A box left after this would write into a removed or shifted record.
    for (const RowSlot &slot : FSlots)
        if (slot.Index >= index)
            ReleaseFocusFrom(slot);
    FModel.DeleteRadiator(index);
}

void TForm2::RoomChanged(const RoomChange &change)
{
    switch (change.kind) {
    case RoomChange::Reset:
        for (RowSlot &slot : FSlots)
            slot.Frame->ApplyRoomLimits();
        [[fallthrough]];
    case RoomChange::List: {
        // The rows from the change on show another record and number now:
        // unbind them before anything else, so that none writes through a
        // record that moved or went, and let PlaceRows bind them again.
        const int from = std::max(change.Index, 0);
        for (RowSlot &slot : FSlots)
            if (slot.Index >= from) {
                slot.Frame->SetRadiator(nullptr);
                ReleaseFocusFrom(slot);
                slot.Frame->hide();
                slot.Radio->hide();
                slot.Index = -1;
            }
        // As after a rebuild, no number stays selected.
        FSelected = -1;
        for (RowSlot &slot : FSlots)
            ShowSelection(slot);
        SizeRowArea();
        PlaceRows();
        Button_Add->setEnabled(RowCount() < MaxRoomRadiators);
        break;
    }
    case RoomChange::Radiator:
        // A row shows its own typing already; undo, redo and the plot's
        // gestures are shown here.
        if (!change.Typed)
            if (const RowSlot *slot = BoundSlot(change.Index))
                slot->Frame->ShowRadiator();
        break;
    case RoomChange::Room:
        for (RowSlot &slot : FSlots)
            slot.Frame->ApplyRoomLimits();
        PlaceRows(true);
        break;
    case RoomChange::Cabling:
        break;
    case RoomChange::Plan:
    case RoomChange::Reception:
    case RoomChange::Venue:
        break; // the rows show nothing of it
    }
}

void TForm2::SelectRow(int index)
{
    if (index < 0 || index >= RowCount())
        return;
    FSelected = index;
    // The rows' view learns its height when the dialog is shown.
    if (isVisible())
        ScrollToSelected();
    for (RowSlot &slot : FSlots)
        ShowSelection(slot);
}

void TForm2::ScrollToSelected()
{
    if (FSelected < 0)
        return;
    ScrollBox1->ensureVisible(0, FSelected * TFrame3::RowHeight + TFrame3::RowHeight / 2, 0, TFrame3::RowHeight);
    PlaceRows();
    for (RowSlot &slot : FSlots)
        ShowSelection(slot);
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ScrollToSelected();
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
