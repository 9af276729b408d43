/*
 * Checks the Delaymate main window as a user first sees it: texts, fonts, geometry, grids, drawn
 * pixels, tab order and the switch between one and two transmitters. Each test calls Open() and
 * then inspects the controls through form; SelectMode(), TypeIntoCell() and PressTab() stand for
 * user input where a test needs it. Whatever the window is to find at startup, such as Config.ini
 * and a language file, has to be written before Open(). A parameterized suite repeats the width
 * checks in three languages, and the last test measures the transmitter group from its grabbed
 * pixels.
 */
#include "WindowFixture.h"

#include "controls/TAutoPanel.h"
#include "platform/IniFile.h"
#include "platform/TColor.h"

#include <QRegularExpression>

namespace {

TEST_F(DelaymateWindow, EnglishTextsWithoutConfig)
{
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Delaymate"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Digital Conference System Delaymate"));
    EXPECT_EQ(form->Label_CableDelayPerMeter->text(), QStringLiteral("Cable Signal Delay Per Meter:"));
    EXPECT_EQ(form->Label_nsPerMeter->text(), QStringLiteral("ns/M"));
    EXPECT_EQ(form->Label_MaxLength->text(), QStringLiteral("Max Cable Length:"));
    EXPECT_EQ(form->RadioGroup_Transmitter->title(), QStringLiteral("Transmitter Count"));
    EXPECT_EQ(form->RadioGroup_Transmitter->Items(),
              QStringList({QStringLiteral("One Transmitter"), QStringLiteral("Two Transmitters")}));
    EXPECT_EQ(form->RadioGroup_Transmitter->ItemIndex(), 0);
    EXPECT_EQ(form->Label_Master->text(), QStringLiteral("Master"));
    EXPECT_EQ(form->Label_Slave->text(), QStringLiteral("Slave"));
    EXPECT_EQ(form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel()->text(),
              QStringLiteral("Cable Length From Master To Slave"));
    EXPECT_EQ(form->Button_Calculate->Text1(), QStringLiteral("Calculate\rDelay\rSwitch"));
    EXPECT_EQ(form->Button_Calculate->Text2(), QStringLiteral("Calculate\rDelay\rSwitch"));
    EXPECT_TRUE(form->Edit_CableDelayPerMeter->text().isEmpty());
    EXPECT_TRUE(form->LabeledEdit_CableLengthFromMasterToSlave->text().isEmpty());
    EXPECT_EQ(form->CurrentCol, 1);
    EXPECT_EQ(form->CurrentRow, 1);

    // Closing writes the (empty) language name into a new Config.ini.
    const QString config = QDir(dir.path()).filePath(QStringLiteral("Config.ini"));
    // Without this check a file already present could satisfy the expectations below, and closing
    // the window would prove nothing.
    ASSERT_FALSE(QFile::exists(config));
    form->close();
    const TIniFile written(config);
    EXPECT_EQ(written.Status(), TIniFile::LoadStatus::Loaded);
    EXPECT_TRUE(written.ValueExists(QStringLiteral("General Option"), QStringLiteral("Language")));
    // The default "?" tells two cases apart: an absent key would give "?", while a key stored
    // without a value gives the empty string.
    EXPECT_EQ(written.ReadString(QStringLiteral("General Option"), QStringLiteral("Language"), QStringLiteral("?")),
              QString());
}

TEST_F(DelaymateWindow, WindowFrameAndFonts)
{
    Open();
    EXPECT_EQ(form->size(), QSize(1016, 734));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->palette().color(QPalette::Window), ToQColor(clBackground));
    // English: the window's 11 pt stays 11 pt (15 px), the 14 pt controls become 13 pt (17 px).
    EXPECT_EQ(form->font().family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(form->font().bold());
    // At 96 dpi 11 pt is 11 * 96 / 72 = 14.67 pixels, rounded to 15, and 13 pt is 17.33, rounded
    // to 17. An unreduced 14 pt would give 18.67 and so 19, which the loop below would report.
    EXPECT_EQ(form->font().pixelSize(), 15);
    for (QWidget *control : std::initializer_list<QWidget *>{
             form->Label_CableDelayPerMeter, form->Label_MaxLength, form->Label_Master, form->Edit_CableDelayPerMeter,
             form->RadioGroup_Transmitter, form->LabeledEdit_CableLengthFromMasterToSlave, form->Button_Calculate}) {
        EXPECT_EQ(control->font().pixelSize(), 17) << control->metaObject()->className();
        EXPECT_FALSE(control->font().bold()) << control->metaObject()->className();
    }
    EXPECT_EQ(form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel()->font().pixelSize(), 15);
    EXPECT_TRUE(form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel()->font().bold());
    // The grids take the window's font.
    EXPECT_FALSE(form->StringGrid5->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(form->StringGrid5->font().pixelSize(), 15);
    EXPECT_TRUE(form->StringGrid5->font().bold());
    // White labels; the delay field in the window-text colour, the master-to-slave field black.
    EXPECT_EQ(form->Label_Master->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(form->RadioGroup_Transmitter->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(form->Edit_CableDelayPerMeter->palette().color(QPalette::Text), ToQColor(clWindowText));
    EXPECT_EQ(form->Button_Calculate->TextColor1(), clBlue);
}

TEST_F(DelaymateWindow, ControlsWhereTheLayoutPutsThem)
{
    Open();
    // Each rectangle is relative to the control's parent, so the parent is checked as well:
    // Image_Master at (320, 0) inside a panel at (4, 88) lies at (324, 88) in the window. A grid's
    // 198 x 234 leaves 3 pixels each way beyond its columns, 65 + 79 + 51 = 195, and eleven rows
    // of 21, 231. Bevel2 and StringGrid1 may overlap, since they are not shown in the same mode.
    const struct {
        QWidget *control;
        QWidget *parent;
        QRect geometry;
    } cases[] = {
        {form->Label_CableDelayPerMeter, form.get(), {16, 12, 242, 23}},
        {form->Edit_CableDelayPerMeter, form.get(), {264, 8, 81, 31}},
        {form->Label_nsPerMeter, form.get(), {356, 12, 41, 23}},
        {form->RadioGroup_Transmitter, form.get(), {472, 0, 361, 73}},
        {form->AutoPanel_Master, form.get(), {4, 88, 893, 321}},
        {form->Image_Master, form->AutoPanel_Master, {320, 0, 273, 57}},
        {form->Label_Master, form->AutoPanel_Master, {608, 12, 56, 46}},
        {form->Bevel1, form->AutoPanel_Master, {133, 24, 187, 9}},
        {form->Bevel2, form->AutoPanel_Master, {133, 24, 9, 297}},
        {form->StringGrid1, form->AutoPanel_Master, {24, 72, 198, 234}},
        {form->StringGrid2, form->AutoPanel_Master, {240, 72, 198, 234}},
        {form->StringGrid3, form->AutoPanel_Master, {456, 72, 198, 234}},
        {form->StringGrid4, form->AutoPanel_Master, {672, 72, 198, 234}},
        {form->AutoPanel_Slave, form.get(), {4, 413, 893, 316}},
        {form->Image_Slave, form->AutoPanel_Slave, {320, 0, 273, 57}},
        {form->Label_Slave, form->AutoPanel_Slave, {608, 12, 56, 46}},
        {form->Bevel3, form->AutoPanel_Slave, {256, 24, 64, 12}},
        {form->LabeledEdit_CableLengthFromMasterToSlave, form->AutoPanel_Slave, {8, 21, 249, 31}},
        {form->StringGrid5, form->AutoPanel_Slave, {24, 72, 198, 234}},
        {form->StringGrid6, form->AutoPanel_Slave, {240, 72, 198, 234}},
        {form->StringGrid7, form->AutoPanel_Slave, {456, 72, 198, 234}},
        {form->StringGrid8, form->AutoPanel_Slave, {672, 72, 198, 234}},
        {form->Button_Calculate, form.get(), {896, 160, 105, 233}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.control->parentWidget(), c.parent) << c.control->objectName().toStdString();
        EXPECT_EQ(c.control->geometry(), c.geometry)
            << c.control->metaObject()->className() << " " << c.control->objectName().toStdString();
    }
    // The maximum-length label follows its text; the caption sits 3 pixels above its field.
    EXPECT_EQ(form->Label_MaxLength->pos(), QPoint(16, 44));
    EXPECT_EQ(form->Label_MaxLength->height(), 23);
    EXPECT_EQ(form->Label_MaxLength->width(), form->Label_MaxLength->sizeHint().width());
    const QLabel *caption = form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel();
    EXPECT_EQ(caption->parentWidget(), form->AutoPanel_Slave);
    EXPECT_EQ(caption->x(), 8);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it
    // and + 3 the gap. The sum must be 21, the field's top in the table, which puts the caption's
    // last row at 17.
    EXPECT_EQ(caption->geometry().bottom() + 1 + 3, 21);
    EXPECT_TRUE(form->AutoPanel_Master->Transparent());
    EXPECT_TRUE(form->AutoPanel_Slave->Transparent());
    EXPECT_EQ(form->Bevel1->Shape(), TBevel::bsTopLine);
    EXPECT_EQ(form->Bevel2->Shape(), TBevel::bsLeftLine);
    EXPECT_EQ(form->Bevel3->Shape(), TBevel::bsBottomLine);
}

TEST_F(DelaymateWindow, CalculateButtonSettings)
{
    Open();
    const TButtonComp *b = form->Button_Calculate;
    EXPECT_EQ(b->Shape(), TButtonShape::shRoundRect);
    EXPECT_EQ(b->XCorner(), 30);
    EXPECT_EQ(b->YCorner(), 30);
    EXPECT_EQ(b->BorderStyle(), TButtonBorderStyle::bsShaded);
    EXPECT_EQ(b->BorderWidth1(), 10);
    EXPECT_EQ(b->BorderWidth2(), 5);
    EXPECT_EQ(b->BorderContrast(), 75);
    EXPECT_EQ(b->BackColor1(), clBtnFace);
    EXPECT_EQ(b->BackColor2(), clLime);
    EXPECT_EQ(b->TextColor2(), clBlue);
    EXPECT_EQ(b->TextHorz(), THAlign::haCenter);
    EXPECT_EQ(b->TextVert(), TVAlign::vaCenter);
    EXPECT_EQ(b->FrameWidth(), 1);
    EXPECT_EQ(b->FrameColor(), clBackground);
    EXPECT_TRUE(b->CanSetFocus());
    EXPECT_FALSE(b->IsDown());
    EXPECT_FALSE(b->SameSetup());
    EXPECT_FALSE(b->Lock());
    EXPECT_FALSE(b->TransParent());
    EXPECT_EQ(b->Group(), 0);
    // Although CanSetFocus() is true, Qt's focus policy keeps Tab and clicks from focusing the
    // button, which is why the cycle in TabOrder has no stop for it.
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

TEST_F(DelaymateWindow, CableGrids)
{
    Open();
    for (int g = 0; g < 8; ++g) {
        const TStringGrid *grid = form->CableGrid(g);
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->ColCount(), 3);
        EXPECT_EQ(grid->RowCount(), 11);
        // Qt counts the grid line as part of a section, so a cell 64 pixels wide needs a section
        // of 65; the row height follows the same rule with 20 + 1.
        EXPECT_EQ(grid->columnWidth(0), 64 + 1);
        EXPECT_EQ(grid->columnWidth(1), 78 + 1);
        EXPECT_EQ(grid->columnWidth(2), 50 + 1);
        EXPECT_EQ(grid->rowHeight(5), 20 + 1);
        // Cells() takes the column first and the row second, the reverse of Qt's item(row, column)
        // used further down: Cells(1, 0) is the heading that item(0, 1) returns.
        EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Radiator"));
        EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Length(M)"));
        EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("Switch"));
        for (int r = 1; r <= 10; ++r) {
            EXPECT_EQ(grid->Cells(0, r), QString::number(r));
            EXPECT_TRUE(grid->Cells(1, r).isEmpty());
            EXPECT_TRUE(grid->Cells(2, r).isEmpty());
        }
        // The fixed cells cannot be selected or edited.
        EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsSelectable);
        EXPECT_FALSE(grid->item(3, 0)->flags() & Qt::ItemIsEditable);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->Row(), 1);
    }
}

TEST_F(DelaymateWindow, PicturesAndTransparentAreas)
{
    Open();
    for (const TImage *image : {form->Image_Master, form->Image_Slave}) {
        EXPECT_EQ(image->Picture().size(), QSize(1626, 337));
        // The picture is shrunk in proportion, and the width limits it: 273 / 1626 * 337 = 56.58,
        // cut to 56, so one of the control's 57 rows stays free.
        EXPECT_EQ(image->DestRect(), QRect(0, 0, 273, 56));
    }
    SelectMode(1);
    const QImage shot = form->grab().toImage();
    // Free spots of both areas show the window's colour through them.
    const QColor desktop = ToQColor(clBackground);
    // The sums are the panel's origin in the window plus a point inside the panel. At x = 800 the
    // point is right of the label, which ends at 608 + 56 = 664, and above the grids, which start
    // at row 72.
    EXPECT_EQ(shot.pixelColor(4 + 800, 88 + 30), desktop);
    EXPECT_EQ(shot.pixelColor(4 + 800, 413 + 40), desktop);
    // The picture is drawn in both areas.
    EXPECT_NE(shot.pixelColor(4 + 320 + 136, 88 + 28), desktop);
    EXPECT_NE(shot.pixelColor(4 + 320 + 136, 413 + 28), desktop);
    // The master-to-slave bevel line runs down through the place of the first grid.
    EXPECT_EQ(shot.pixelColor(4 + 133, 88 + 200), ToQColor(clBtnShadow));
    EXPECT_EQ(shot.pixelColor(4 + 134, 88 + 200), ToQColor(clBtnHighlight));
}

TEST_F(DelaymateWindow, LayoutByModeKeepsHiddenContents)
{
    Open();
    EXPECT_FALSE(form->AutoPanel_Slave->isVisible());
    EXPECT_TRUE(form->StringGrid1->isVisible());
    EXPECT_FALSE(form->Bevel1->isVisible());
    TypeIntoCell(form->StringGrid1, 2, QStringLiteral("45"));
    PressTab();

    SelectMode(1);
    EXPECT_TRUE(form->AutoPanel_Slave->isVisible());
    EXPECT_FALSE(form->StringGrid1->isVisible());
    for (QWidget *bevel : {static_cast<QWidget *>(form->Bevel1), static_cast<QWidget *>(form->Bevel2),
                           static_cast<QWidget *>(form->Bevel3)})
        EXPECT_TRUE(bevel->isVisible());
    TypeIntoCell(form->StringGrid6, 3, QStringLiteral("70"));
    PressTab();

    SelectMode(0);
    EXPECT_FALSE(form->AutoPanel_Slave->isVisible());
    EXPECT_TRUE(form->StringGrid1->isVisible());
    // Switching modes hides the grids without emptying them. StringGrid1 was hidden after its
    // input, and StringGrid6 sits in the hidden slave panel while it is read, yet both still give
    // their text.
    EXPECT_EQ(form->StringGrid1->Cells(1, 2), QStringLiteral("45"));
    EXPECT_EQ(form->StringGrid6->Cells(1, 3), QStringLiteral("70"));

    // With no item selected nothing moves.
    form->RadioGroup_Transmitter->SetItemIndex(-1);
    // The direct call runs the layout step for index -1 whether or not SetItemIndex() has already
    // done so. The state left by SelectMode(0) has to stay.
    form->UpdateTransmitterLayout();
    EXPECT_FALSE(form->AutoPanel_Slave->isVisible());
    EXPECT_TRUE(form->StringGrid1->isVisible());
}

TEST_F(DelaymateWindow, TabOrder)
{
    Open();
    SelectMode(1);
    form->Edit_CableDelayPerMeter->setFocus(Qt::TabFocusReason);
    // The list starts at the stop after the delay field and ends at that field, so ten Tab presses
    // close the cycle. StringGrid1 is left out because it is hidden in this mode, and of the two
    // radio buttons only the checked one takes part.
    const QWidget *expected[] = {form->RadioGroup_Transmitter->Button(1),
                                 form->StringGrid2,
                                 form->StringGrid3,
                                 form->StringGrid4,
                                 form->LabeledEdit_CableLengthFromMasterToSlave,
                                 form->StringGrid5,
                                 form->StringGrid6,
                                 form->StringGrid7,
                                 form->StringGrid8,
                                 form->Edit_CableDelayPerMeter};
    for (const QWidget *next : expected) {
        PressTab();
        EXPECT_EQ(QApplication::focusWidget(), next)
            << next->metaObject()->className() << " " << next->objectName().toStdString();
    }
    // In one-transmitter mode the first grid follows the checked radio button.
    SelectMode(0);
    form->Edit_CableDelayPerMeter->setFocus(Qt::TabFocusReason);
    PressTab();
    EXPECT_EQ(QApplication::focusWidget(), form->RadioGroup_Transmitter->Button(0));
    PressTab();
    EXPECT_EQ(QApplication::focusWidget(), form->StringGrid1);
}

} // namespace

namespace {

// One language of the parameterized suite. The label becomes part of the test's name, for which
// GoogleTest accepts only ASCII letters, digits and underscores. The file name without .ini serves
// both for the language file and for the entry in Config.ini, and may hold other characters.
struct LanguageCase {
    const char *label;
    QString file; // empty: built-in English
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LanguageCase. Without it a failure would print the bytes of the struct.
void PrintTo(const LanguageCase &c, std::ostream *os)
{
    *os << c.label;
}

class DelaymateTextsWhole : public DelaymateWindow, public ::testing::WithParamInterface<LanguageCase>
{
};

// Widths of what is drawn, with the font the platform resolved, not the one asked for.
int DrawnWidth(const QFont &font, const QString &line)
{
    // QFontInfo describes the font that was matched, and an empty family would mean there is none
    // to measure with. This has to be EXPECT, since ASSERT returns without a value and cannot
    // stand in a function that returns int.
    const QFontInfo resolved(font);
    EXPECT_FALSE(resolved.family().isEmpty());
    return QFontMetrics(font).horizontalAdvance(line);
}

TEST_P(DelaymateTextsWhole, HeadingsLabelsAndItemsFitTheirPlaces)
{
    const LanguageCase &c = GetParam();
    if (!c.file.isEmpty()) {
        QFile shipped(QStringLiteral(CALCULATOR_LANGUAGE_DIR "/") + c.file + QStringLiteral(".ini"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        // Both files have to be in place before Open(), so that the window comes up in the chosen
        // language. The English case writes neither and runs on the built-in texts.
        Write(QStringLiteral("Language/") + c.file + QStringLiteral(".ini"), shipped.readAll());
        Write(QStringLiteral("Config.ini"), QByteArray("[General Option]\nLanguage=") + c.file.toUtf8() + "\n");
    }
    Open();
    for (int g = 0; g < 8; ++g) {
        TStringGrid *grid = form->CableGrid(g);
        for (int col = 0; col < 3; ++col) {
            const QString heading = grid->Cells(col, 0);
            // An empty heading has width 0 and would fit any column, so it has to be ruled out
            // before the width says anything.
            ASSERT_FALSE(heading.isEmpty());
            EXPECT_LE(DrawnWidth(grid->FixedCellFont(col, 0), heading), grid->TextRoom(col))
                << "StringGrid" << g + 1 << " heading " << heading.toStdString();
        }
    }
    for (QLabel *label : {form->Label_CableDelayPerMeter, form->Label_nsPerMeter, form->Label_Master, form->Label_Slave,
                          form->Label_MaxLength, form->LabeledEdit_CableLengthFromMasterToSlave->EditLabel()}) {
        const QString text = label->text();
        const int room = label->contentsRect().width();
        // A wrapping label may break between words, never inside one.
        const QStringList parts =
            label->wordWrap() ? text.split(QRegularExpression(QStringLiteral("\\s+"))) : text.split(QLatin1Char('\n'));
        for (const QString &part : parts)
            EXPECT_LE(DrawnWidth(label->font(), part), room)
                << label->objectName().toStdString() << ": " << part.toStdString();
        // Words that fit one by one can still need too many lines, so the height the text takes
        // when wrapped at this width is checked as well.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(room), label->height()) << text.toStdString();
        }
    }
    for (int i = 0; i < 2; ++i) {
        QRadioButton *button = form->RadioGroup_Transmitter->Button(i);
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        EXPECT_LE(button->geometry().right(), form->RadioGroup_Transmitter->contentsRect().right());
    }
    const QFontMetrics group(form->RadioGroup_Transmitter->font());
    EXPECT_LE(DrawnWidth(form->RadioGroup_Transmitter->font(), form->RadioGroup_Transmitter->title()),
              form->RadioGroup_Transmitter->width() - 16);
}

INSTANTIATE_TEST_SUITE_P(Languages, DelaymateTextsWhole,
                         ::testing::Values(LanguageCase{"English", QString()},
                                           LanguageCase{"German", QStringLiteral("Deutsch")},
                                           LanguageCase{"Chinese", QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87")}),
                         [](const ::testing::TestParamInfo<LanguageCase> &info) {
                             return std::string(info.param.label);
                         });

} // namespace

namespace {

// Adds the differences in grey, red and blue; green counts only through qGray(), which weights
// red, green and blue 11, 16 and 5 out of 32. Black against white gives 255 + 255 + 255 = 765,
// pure blue against white 216 + 255 + 0 = 471, and pure green against black just 127. Equal
// colours give 0.
int Contrast(QColor a, QColor b)
{
    return qAbs(qGray(a.rgb()) - qGray(b.rgb())) + qAbs(a.red() - b.red()) + qAbs(a.blue() - b.blue());
}

// The transmitter-count group as drawn: a frame that stands out from the
// window's colour, and the caption set into its top edge, not above it.
TEST_F(DelaymateWindow, TransmitterGroupFrameAndCaptionAsDrawn)
{
    Open();
    TRadioGroup *group = form->RadioGroup_Transmitter;
    const QImage drawn = group->grab().toImage();
    const QColor window = ToQColor(clBackground);
    const QRect frame = group->FrameRect();
    const QRect caption = group->CaptionRect();
    ASSERT_FALSE(caption.isEmpty());
    // The caption straddles the frame's top edge.
    EXPECT_LT(caption.top(), frame.top());
    EXPECT_GT(caption.bottom(), frame.top());
    EXPECT_LE(caption.right(), frame.right());

    // Every edge of the frame is visible on the blue: left, bottom, right, and
    // the top beside the caption.
    const int midY = (frame.top() + frame.bottom()) / 2;
    // The right and bottom points sit one pixel inside the rectangle, and the two on the top edge
    // 4 pixels to either side of the caption, beyond the gap it leaves in the line.
    const QPoint edges[] = {{frame.left(), midY},
                            {frame.right() - 1, midY},
                            {frame.center().x(), frame.bottom() - 1},
                            {caption.left() - 4, frame.top()},
                            {caption.right() + 4, frame.top()}};
    for (const QPoint &p : edges)
        EXPECT_GT(Contrast(drawn.pixelColor(p), window), 120) << p.x() << "," << p.y();
    // The line stops at the caption: its middle is the group's background or letters.
    int letterPixels = 0;
    for (int x = caption.left(); x <= caption.right(); ++x) {
        for (int y = caption.top(); y <= caption.bottom(); ++y) {
            const QColor c = drawn.pixelColor(x, y);
            // Letter edges can be blended with the background, so near-white counts as well: a
            // grey of 240 differs from white by 15 + 15 + 15 = 45 and counts, one of 230 by 75 and
            // does not.
            if (Contrast(c, Qt::white) < 60)
                ++letterPixels;
        }
    }
    EXPECT_GT(letterPixels, 20) << "white caption letters on the window's colour";
    // One pixel in from the caption's left edge lies in the margin before the first letter, on the
    // row of the frame's top line; a line drawn through would show here.
    EXPECT_LT(Contrast(drawn.pixelColor(caption.left() + 1, frame.top()), window), 60)
        << "no frame line through the caption's margin";
}

} // namespace
