/*
 * Builds the calculator's window in code and connects its fields to the input rules and the switch
 * computation. The constructor creates the controls, wires their handlers and then loads the
 * language and fills in the texts. While the user types, handlers refuse characters or correct
 * values; the calculate button reads the fields and grids into a DelaySwitchInput and writes the
 * resulting settings to column 2 of the grids. The transmitter radio group decides which grids are
 * shown, matching the grids that IsMasterGrid and IsSlaveGrid select. Closing the window saves the
 * language name.
 */
#include "calculator/TForm_Delaymate.h"

#include "calculator/DelaySwitch.h"
#include "calculator/DisplayText.h"
#include "calculator/InputRules.h"
#include "calculator/TransmitterPicture.h"
#include "controls/TAutoPanel.h"
#include "controls/TButtonComp.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "platform/ScreenPlacement.h"
#include "platform/TColor.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

// Positions are relative to the area that holds the grid. Each grid is 198 wide and the next
// starts 216 further on, which leaves a gap of 18; the last one ends at 870, inside the area's
// 893.
constexpr int GridLefts[4] = {24, 240, 456, 672};
constexpr int GridTop = 72;
constexpr int GridWidth = 198;
constexpr int GridHeight = 234;
constexpr int GridColWidths[3] = {64, 78, 50};
constexpr int GridRowHeight = 20;
// One header row above the CableRowCount rows of lengths, so row r of the computation is grid row
// r + 1. The two counts have to change together.
constexpr int GridRows = 11;

QFont Tahoma(int pixels, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Labels and captions draw with WindowText, edits with Text; the radio
// indicators keep the style's Text colour so their dot stays visible.
void SetColor(QWidget *widget, QPalette::ColorRole role, TColor color)
{
    // Works on a copy of the widget's palette, so the other roles keep their colours.
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

QLabel *MakeLabel(QWidget *parent, QRect geometry, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    label->setFont(Tahoma(19, false));
    SetColor(label, QPalette::WindowText, clWhite);
    return label;
}

// The text table breaks lines with a carriage return, as the button expects;
// labels and radio buttons break only at a line feed.
QString Lines(QString text)
{
    // The pair goes first; replacing single carriage returns before it would turn each CR LF into
    // two line breaks.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

TAutoPanel *MakeArea(QWidget *parent, QRect geometry)
{
    auto *panel = new TAutoPanel(parent);
    panel->setGeometry(geometry);
    panel->SetColor(clBackground);
    panel->SetTransparent(true);
    return panel;
}

} // namespace

// CustomizeWindowHint turns off the default title bar buttons, so only the title and the close
// button asked for here appear; there is no minimize or maximize button. The size is fixed as
// well, because the controls sit at fixed coordinates and do not move with the window.
TForm_Delaymate::TForm_Delaymate(DisplayText &texts, Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      FTexts(texts), FPrompts(prompts)
{
    setObjectName(QStringLiteral("Form_Delaymate"));
    setFixedSize(ClientWidth, ClientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(clBackground));
    setPalette(palette);
    setAutoFillBackground(true);
    // Controls that get no font of their own inherit this one.
    setFont(Tahoma(14, true));

    // The order matters: the tab order and the handlers need the controls to exist, and FormCreate
    // comes last because it writes texts into them and reads the chosen transmitter mode.
    CreateControls();
    SetTabOrder();
    ConnectHandlers();
    FormCreate();
}

void TForm_Delaymate::CreateControls()
{
    Label_CableDelayPerMeter = MakeLabel(this, {16, 12, 242, 23}, Qt::AlignLeft | Qt::AlignTop);
    Edit_CableDelayPerMeter = new TEdit(this);
    Edit_CableDelayPerMeter->setGeometry(264, 8, 81, 31);
    Edit_CableDelayPerMeter->setFont(Tahoma(19, false));
    SetColor(Edit_CableDelayPerMeter, QPalette::Text, clWindowText);
    Label_nsPerMeter = MakeLabel(this, {356, 12, 41, 23}, Qt::AlignLeft | Qt::AlignTop);
    Label_nsPerMeter->setText(QStringLiteral("ns/M"));
    // The width of 0 is a placeholder until SetMaxLengthLabel fits it to the text.
    Label_MaxLength = MakeLabel(this, {16, 44, 0, 23}, Qt::AlignLeft | Qt::AlignTop);

    RadioGroup_Transmitter = new TRadioGroup(this);
    RadioGroup_Transmitter->setGeometry(472, 0, 361, 73);
    RadioGroup_Transmitter->setFont(Tahoma(19, false));
    SetColor(RadioGroup_Transmitter, QPalette::WindowText, clWhite);
    RadioGroup_Transmitter->SetColumns(2);

    // The master area covers y 88 to 409 and the slave area starts at 413, so hiding the slave
    // area leaves the master area where it is.
    AutoPanel_Master = MakeArea(this, {4, 88, 893, 321});
    Image_Master = new TImage(AutoPanel_Master);
    Image_Master->setGeometry(320, 0, 273, 57);
    Label_Master = MakeLabel(AutoPanel_Master, {608, 12, 56, 46}, Qt::AlignHCenter | Qt::AlignTop);
    Label_Master->setWordWrap(true);
    // Bevel1 and Bevel2 draw the cable from the master's picture to the slave: left from the
    // picture's edge at x 320 to x 133, then down to the bottom of the area. The vertical line
    // crosses the place of StringGrid1, so UpdateTransmitterLayout shows either the grid or the
    // lines.
    Bevel1 = new TBevel(TBevel::bsTopLine, AutoPanel_Master);
    Bevel1->setGeometry(133, 24, 187, 9);
    Bevel2 = new TBevel(TBevel::bsLeftLine, AutoPanel_Master);
    Bevel2->setGeometry(133, 24, 9, 297);

    AutoPanel_Slave = MakeArea(this, {4, 413, 893, 316});
    Image_Slave = new TImage(AutoPanel_Slave);
    Image_Slave->setGeometry(320, 0, 273, 57);
    Label_Slave = MakeLabel(AutoPanel_Slave, {608, 12, 56, 46}, Qt::AlignHCenter | Qt::AlignTop);
    Label_Slave->setWordWrap(true);
    // Joins the length field to the slave's picture: the field ends at x 257 and the picture
    // starts at 320. The bottom line of this bevel lies near y 36, about the middle of the field's
    // height.
    Bevel3 = new TBevel(TBevel::bsBottomLine, AutoPanel_Slave);
    Bevel3->setGeometry(256, 24, 64, 12);
    LabeledEdit_CableLengthFromMasterToSlave = new TLabeledEdit(AutoPanel_Slave);
    LabeledEdit_CableLengthFromMasterToSlave->setFont(Tahoma(19, false));
    SetColor(LabeledEdit_CableLengthFromMasterToSlave, QPalette::Text, clBlack);
    QLabel *caption = LabeledEdit_CableLengthFromMasterToSlave->EditLabel();
    caption->setFont(Tahoma(14, true));
    SetColor(caption, QPalette::WindowText, clWhite);
    LabeledEdit_CableLengthFromMasterToSlave->setGeometry(8, 21, 249, 31);

    // The table ties the named members to their index. FGrids must keep this order, since
    // IsMasterGrid, IsSlaveGrid and the settings of a result count the grids the same way: 0 to 3
    // in the master area, 4 to 7 in the slave area.
    TStringGrid **grids[8] = {&StringGrid1, &StringGrid2, &StringGrid3, &StringGrid4,
                              &StringGrid5, &StringGrid6, &StringGrid7, &StringGrid8};
    for (int i = 0; i < 8; ++i) {
        auto *grid = new TStringGrid(3, GridRows, i < 4 ? AutoPanel_Master : AutoPanel_Slave);
        grid->setGeometry(GridLefts[i % 4], GridTop, GridWidth, GridHeight);
        for (int c = 0; c < 3; ++c)
            grid->SetColWidth(c, GridColWidths[c]);
        grid->SetDefaultRowHeight(GridRowHeight);
        grid->setObjectName(QStringLiteral("StringGrid%1").arg(i + 1));
        *grids[i] = grid;
        FGrids[size_t(i)] = grid;
    }

    Button_Calculate = new TButtonComp(this);
    Button_Calculate->setGeometry(896, 160, 105, 233);
    Button_Calculate->setFont(Tahoma(19, false));
    Button_Calculate->SetShape(TButtonShape::shRoundRect);
    Button_Calculate->SetXCorner(30);
    Button_Calculate->SetYCorner(30);
    Button_Calculate->SetBorderStyle(TButtonBorderStyle::bsShaded);
    Button_Calculate->SetBorderWidth1(10);
    Button_Calculate->SetBorderContrast(75);
    Button_Calculate->SetBackColor1(clBtnFace);
    Button_Calculate->SetBackColor2(clLime);
    Button_Calculate->SetTextColor1(clBlue);
    Button_Calculate->SetTextColor2(clBlue);
    Button_Calculate->SetTextHorz(THAlign::haCenter);
    Button_Calculate->SetTextVert(TVAlign::vaCenter);
    Button_Calculate->SetFrameWidth(1);
    Button_Calculate->SetFrameColor(clBackground);
    Button_Calculate->SetCanSetFocus(true);
    Button_Calculate->SetIsDown(false);
    Button_Calculate->SetSameSetup(false);
    Button_Calculate->SetLock(false);
    Button_Calculate->SetTransParent(false);
    Button_Calculate->SetBitmapTransParent(false);
    Button_Calculate->SetGroup(0);
    Button_Calculate->SetBitmapAutoSize(true);
    Button_Calculate->SetBitmapHAlign(THAlign::haCenter);
    Button_Calculate->SetBitmapVAlign(TVAlign::vaBottom);

    const QImage picture = TransmitterPicture();
    Image_Master->SetPicture(picture);
    Image_Slave->SetPicture(picture);

    // The design geometry is complete; the areas keep it (none of their auto flags is set).
    AutoPanel_Master->Loaded();
    AutoPanel_Slave->Loaded();
}

void TForm_Delaymate::SetTabOrder()
{
    // Follows the signal: delay, mode, master grids, the cable between the transmitters, slave
    // grids. The calculate button is not part of this chain.
    QWidget *order[] = {Edit_CableDelayPerMeter,
                        RadioGroup_Transmitter->Button(0),
                        RadioGroup_Transmitter->Button(1),
                        StringGrid1,
                        StringGrid2,
                        StringGrid3,
                        StringGrid4,
                        LabeledEdit_CableLengthFromMasterToSlave,
                        StringGrid5,
                        StringGrid6,
                        StringGrid7,
                        StringGrid8};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        // A radio button may be missing, as on the first call, which comes before ApplyTexts sets
        // the items. Both pairs that hold it are then skipped, and ApplyTexts calls this again
        // once the buttons exist.
        if (order[i] && order[i + 1])
            setTabOrder(order[i], order[i + 1]);
    }
}

void TForm_Delaymate::ConnectHandlers()
{
    // Key handlers get the character by reference, so a handler refuses it by overwriting it with
    // a null character.
    Edit_CableDelayPerMeter->OnKeyPress = [this](QChar &key) { Edit_CableDelayPerMeterKeyPress(key); };
    Edit_CableDelayPerMeter->OnExit = [this] { Edit_CableDelayPerMeterExit(); };
    LabeledEdit_CableLengthFromMasterToSlave->OnKeyPress = [this](QChar &key) {
        LabeledEdit_CableLengthFromMasterToSlaveKeyPress(key);
    };
    LabeledEdit_CableLengthFromMasterToSlave->OnChange = [this] { LabeledEdit_CableLengthFromMasterToSlaveChange(); };
    // All eight grids share the handlers named after the first one and are told apart by the grid
    // passed in.
    for (TStringGrid *grid : FGrids) {
        grid->OnKeyPress = [this](TStringGrid *g, QChar &key) { StringGrid1KeyPress(g, key); };
        grid->OnSelectCell = [this](TStringGrid *g, int col, int row) { StringGrid1SelectCell(g, col, row); };
    }
    // Only the first grid clamps on key release.
    StringGrid1->OnKeyUp = [this](TStringGrid *g, int) { StringGrid1KeyUp(g); };
    RadioGroup_Transmitter->OnClick = [this] { RadioGroup_TransmitterClick(); };
    connect(Button_Calculate, &TButtonComp::OnClick, this, &TForm_Delaymate::Button_CalculateClick);
}

void TForm_Delaymate::FormCreate()
{
    // The name must be known before the language file can be found, and the texts must be loaded
    // before they are applied.
    FTexts.ReadConfig();
    FTexts.LoadLanguage();
    ApplyTexts();
    // ApplyTexts has just chosen item 0, so this brings up the layout for one transmitter.
    UpdateTransmitterLayout();
    // The first length cell counts as current until a grid reports a selection, so the key
    // handlers have a valid cell from the start.
    CurrentCol = 1;
    CurrentRow = 1;
}

void TForm_Delaymate::FormClose()
{
    // Called on each close; WriteConfig itself decides whether anything needs writing.
    FTexts.WriteConfig();
}

void TForm_Delaymate::ApplyTexts()
{
    // The application's title (task bar, message boxes). Not Qt's display
    // name: that would be appended to every window caption.
    QCoreApplication::setApplicationName(FTexts.Text("AppTitle"));
    setWindowTitle(FTexts.Text("Form_Delaymate_Caption"));
    Label_CableDelayPerMeter->setText(Lines(FTexts.Text("Form_Delaymate_Label_CableDelayPerMeter")));
    RadioGroup_Transmitter->setTitle(FTexts.Text("Form_Delaymate_RadioGroup_Transmitter"));
    Label_Master->setText(Lines(FTexts.Text("Form_Delaymate_Label_Master")));
    Label_Slave->setText(Lines(FTexts.Text("Form_Delaymate_Label_Slave")));
    LabeledEdit_CableLengthFromMasterToSlave->SetCaption(
        Lines(FTexts.Text("Form_Delaymate_Label_BetweenTransmitters")));
    // The items come before the index, since there is nothing to select until they exist.
    RadioGroup_Transmitter->SetItems({Lines(FTexts.Text("Form_Delaymate_RadioGroup_OneTransmitter")),
                                      Lines(FTexts.Text("Form_Delaymate_RadioGroup_TwoTransmitters"))});
    RadioGroup_Transmitter->SetItemIndex(0);
    SetTabOrder(); // the radio buttons are new
    const QString buttonText = FTexts.Text("Form_Delaymate_Button_CalculateDelaySwitch");
    // The button holds two texts and two colour sets; giving both the same wording keeps the
    // caption the same whichever is drawn.
    Button_Calculate->SetText1(buttonText);
    Button_Calculate->SetText2(buttonText);
    // With an empty delay field this gives the label's own text alone, without a length.
    SetMaxLengthLabel(
        MaxLengthLabelText(Lines(FTexts.Text("Form_Delaymate_Label_MaxCableLength")), Edit_CableDelayPerMeter->text()));
    InitCableGrids();
    // Runs after the controls have their texts and the radio buttons exist, so that the new
    // buttons are reached as well.
    FTexts.AdaptFonts(this);
    SetMaxLengthLabel(Label_MaxLength->text()); // the font pass changed its width
}

void TForm_Delaymate::SetMaxLengthLabel(const QString &text)
{
    // The width follows the text; the height stays as laid out.
    Label_MaxLength->setText(text);
    Label_MaxLength->resize(Label_MaxLength->sizeHint().width(), 23);
}

void TForm_Delaymate::InitCableGrids()
{
    const QString headers[3] = {FTexts.Text("Form_Delaymate_Label_RadiatorNumber"),
                                FTexts.Text("Form_Delaymate_Label_CableLength"),
                                FTexts.Text("Form_Delaymate_Label_Switch")};
    for (TStringGrid *grid : FGrids) {
        // Row 0 takes the headers and column 0 the radiator numbers 1 to 10. Columns 1 and 2 of
        // the other rows are not touched here.
        grid->SetRowCount(GridRows);
        for (int c = 0; c < 3; ++c)
            grid->SetCells(c, 0, headers[c]);
        for (int r = 1; r < GridRows; ++r)
            grid->SetCells(0, r, QString::number(r));
    }
}

void TForm_Delaymate::UpdateTransmitterLayout()
{
    const int mode = RadioGroup_Transmitter->ItemIndex();
    // With no item selected the layout stays as it is.
    if (mode != OneTransmitter && mode != TwoTransmitters)
        return;
    const bool two = mode == TwoTransmitters;
    AutoPanel_Slave->setVisible(two);
    // With two transmitters the first master output feeds the slave, so its grid gives way to the
    // drawn cable. Hiding keeps the cells' contents; the calculation leaves the grid out because
    // IsMasterGrid refuses grid 0 in this mode.
    StringGrid1->setVisible(!two);
    Bevel1->setVisible(two);
    Bevel2->setVisible(two);
    Bevel3->setVisible(two);
}

void TForm_Delaymate::Edit_CableDelayPerMeterKeyPress(QChar &key)
{
    if (!AcceptTypedChar(key, Edit_CableDelayPerMeter->text()))
        key = QChar();
}

void TForm_Delaymate::Edit_CableDelayPerMeterExit()
{
    const QString text = Edit_CableDelayPerMeter->text();
    // An empty field is not forced into the range; the calculate button asks for a value instead.
    if (text.isEmpty())
        return;
    const QString corrected = CorrectedDelayText(text);
    if (corrected != text)
        Edit_CableDelayPerMeter->setText(corrected);
    // Uses the corrected text, so the label matches what the field now shows: a typed "2" becomes
    // "3.5", and the label ends in 707(M).
    SetMaxLengthLabel(MaxLengthLabelText(Lines(FTexts.Text("Form_Delaymate_Label_MaxCableLength")), corrected));
}

void TForm_Delaymate::LabeledEdit_CableLengthFromMasterToSlaveKeyPress(QChar &key)
{
    if (!AcceptTypedChar(key, LabeledEdit_CableLengthFromMasterToSlave->text()))
        key = QChar();
}

void TForm_Delaymate::LabeledEdit_CableLengthFromMasterToSlaveChange()
{
    const QString text = LabeledEdit_CableLengthFromMasterToSlave->text();
    const QString corrected = CorrectedMasterToSlaveText(text);
    // Text within the bound is not set again, which would disturb the cursor while typing. Should
    // setting the text raise the change event once more, "1000" is not above the bound and the
    // second round ends here.
    if (corrected != text)
        LabeledEdit_CableLengthFromMasterToSlave->setText(corrected);
}

void TForm_Delaymate::StringGrid1KeyPress(TStringGrid *grid, QChar &key)
{
    // The rule looks at the whole current cell, so a second decimal point is refused wherever it
    // is typed.
    if (!AcceptTypedChar(key, grid->Cells(CurrentCol, CurrentRow)))
        key = QChar();
}

void TForm_Delaymate::StringGrid1KeyUp(TStringGrid *grid)
{
    // Checked against the delay as typed so far, before leaving the field has corrected it. At a
    // delay of 4 a cell that reaches 700 becomes 618.
    const auto clamped = ClampedCableText(grid->Cells(CurrentCol, CurrentRow), Edit_CableDelayPerMeter->text());
    // No value means the cell is fine as it stands, so it is not rewritten on each key release.
    if (clamped)
        grid->SetCells(CurrentCol, CurrentRow, *clamped);
}

void TForm_Delaymate::StringGrid1SelectCell(TStringGrid *grid, int col, int row)
{
    // One pair serves all eight grids: it holds the cell selected last, in whichever grid that
    // was. The key handlers read it, so it must be set before they run.
    CurrentCol = col;
    CurrentRow = row;
    // Lengths in column 1 can be edited; the radiator numbers and the computed settings cannot.
    grid->SetEditing(col == 1);
}

void TForm_Delaymate::RadioGroup_TransmitterClick()
{
    UpdateTransmitterLayout();
}

void TForm_Delaymate::ShowWarning(const char *messageKey, QWidget *focus)
{
    FPrompts.Warning(this, FTexts.Text("Msg_Caption"), FTexts.Text(messageKey));
    // The focus is set after the prompt call, on the field the message is about.
    focus->setFocus(Qt::OtherFocusReason);
}

void TForm_Delaymate::Button_CalculateClick()
{
    // The checks run in the order of the fields, and each one stops at the first missing entry, so
    // the user sees one message at a time and the old settings stay in the grids.
    if (Edit_CableDelayPerMeter->text().isEmpty()) {
        ShowWarning("Form_Delaymate_Msg_PleaseInputCableSignalDelayPerMeter", Edit_CableDelayPerMeter);
        return;
    }
    DelaySwitchInput input;
    input.mode = RadioGroup_Transmitter->ItemIndex();
    if (input.mode != OneTransmitter && input.mode != TwoTransmitters)
        return;
    // The cable between the transmitters is asked for only in this mode; with one transmitter its
    // field is hidden and masterToSlave stays 0.
    if (input.mode == TwoTransmitters) {
        if (LabeledEdit_CableLengthFromMasterToSlave->text().isEmpty()) {
            ShowWarning("Form_Delaymate_Msg_PleaseInputCableLengthFromMasterToSlave",
                        LabeledEdit_CableLengthFromMasterToSlave);
            return;
        }
        input.masterToSlave = ReadNumberText(LabeledEdit_CableLengthFromMasterToSlave->text());
    }
    input.delayPerMetre = ReadNumberText(Edit_CableDelayPerMeter->text());
    for (int g = 0; g < CableGridCount; ++g) {
        // Grids out of use keep lengths of 0, so text left in a hidden grid does not affect the
        // result.
        if (!IsMasterGrid(input.mode, g) && !IsSlaveGrid(input.mode, g))
            continue;
        for (int r = 0; r < CableRowCount; ++r)
            input.lengths[size_t(g)][size_t(r)] = ReadNumberText(FGrids[size_t(g)]->Cells(1, r + 1));
    }

    // With one transmitter, a delay of 5 and cables of 100 and 60 metres, the longest is 100: the
    // first radiator gets 0 and the second 5 x 40 / 25 = 8 steps.
    const DelaySwitchResult result = ComputeDelaySwitches(input);
    if (result.status == DelaySwitchStatus::DelayIsZero) {
        // Two transmitters need 25 / d: a delay that reads 0 is as good as none.
        ShowWarning("Form_Delaymate_Msg_PleaseInputCableSignalDelayPerMeter", Edit_CableDelayPerMeter);
        return;
    }
    if (result.status != DelaySwitchStatus::Computed)
        return;
    for (int g = 0; g < CableGridCount; ++g) {
        // A grid that is not in use has no settings and keeps what its column 2 shows.
        if (!result.settings[size_t(g)])
            continue;
        const SwitchSettings &settings = *result.settings[size_t(g)];
        for (int r = 0; r < CableRowCount; ++r) {
            const auto &setting = settings[size_t(r)];
            // A row without a radiator gets an empty text, which also clears a setting left from
            // an earlier calculation.
            FGrids[size_t(g)]->SetCells(2, r + 1, setting ? QString::number(*setting) : QString());
        }
    }
}

void TForm_Delaymate::closeEvent(QCloseEvent *event)
{
    // The language name is saved before the base class handles the event.
    FormClose();
    QWidget::closeEvent(event);
}
