/*
 * Drives the real main window with synthetic keys, clicks and wheel turns, then checks it from
 * outside: control texts and places, the values in the radiator record, and single pixels of the
 * grabbed plot. An edit passes from a spin box to the record at once, while the drawing waits for
 * a refresh timer, so tests that count paints run the event loop. File dialogs and printing go
 * through injected objects; a dialog with no queued file name counts as cancelled. The plot's
 * origin row is half of the window's outer height, so the frame height is fixed wherever a test
 * names a row by number.
 */
#include "testing/PdfFormPrinter.h"
#include "testing/ScriptedPrompts.h"
#include <gtest/gtest.h>

#include "tests/support/BoldInk.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/WheelRoll.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "single/TForm1.h"
#include "stdctrls/TPaintBox.h"
#include "stdctrls/TRxSpinEdit.h"

namespace {

// Gives each test a fresh, shown and active window with a fixed frame height, plus helpers to type
// into a spin box and to look for a colour in the plot. Keyboard focus belongs to the active
// window only, so the focus and typing tests depend on the activation done in SetUp.
class BeamspotWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame height is set before show() so that the first paint already uses the right
        // origin row. The assertions end the test early if the window system does not expose or
        // activate the window in time.
        form = std::make_unique<TForm1>(prompts, printer);
        // Caption and borders as designed, whatever the test platform draws:
        // the origin row is then half of 741 + 27.
        form->SetFrameHeight(DesignFrame);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    static constexpr int DesignFrame = 27;

    // Grabbing renders the box anew, which also sends it a paint event, so a test that counts
    // paints has to finish counting first. RGB32 makes the pixels opaque, as the exact comparison
    // with Blue and Red needs.
    QImage PlotImage() { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Empties the box and sends the text key by key, so the form meets every state on the way:
    // first the empty text, then one change per accepted character. An empty text just leaves the
    // box cleared.
    void Type(TRxSpinEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Whether any pixel of the colour lies within the box around (x, y).
    static bool ColourNear(const QImage &image, QColor colour, int x, int y, int reach)
    {
        // Tries a square of 2 * reach + 1 pixels a side, so a reach of 4 covers 9 by 9. Points off
        // the image are skipped, because pixelColor needs valid coordinates.
        for (int v = y - reach; v <= y + reach; ++v)
            for (int u = x - reach; u <= x + reach; ++u)
                if (image.rect().contains(u, v) && image.pixelColor(u, v) == colour)
                    return true;
        return false;
    }

    // The form works with these very objects, as tests queue answers after it is built, so both
    // are declared before it: members are destroyed in reverse order and the form goes first.
    ScriptedPrompts prompts;
    PdfFormPrinter printer{QString()};
    std::unique_ptr<TForm1> form;
};

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);

} // namespace

TEST_F(BeamspotWindow, StartsWithTheDefaultRadiator)
{
    EXPECT_EQ(form->windowTitle(), "Coverplot  (For One Radiator) 1.0");
    EXPECT_EQ(form->ComboBox_Type->count(), 1);
    EXPECT_EQ(form->ComboBox_Type->currentText(), "Orvane QB25");
    EXPECT_EQ(form->RxSpinEdit_Channels->text(), "1");
    EXPECT_EQ(form->RxSpinEdit_Height->text(), "6.0");
    EXPECT_EQ(form->RxSpinEdit_a->text(), "30");
    // Stops here on an empty list, where front() would be undefined.
    ASSERT_EQ(form->RadiatorList.size(), 1u);
    const TRadiatorInfo &r = *form->RadiatorList.front();
    EXPECT_EQ(r.RType, 1);
    EXPECT_EQ(r.RHeight, 6);
    // The box shows degrees and the record holds radians: 30 * pi / 180 = pi / 6.
    EXPECT_DOUBLE_EQ(r.Beta, std::numbers::pi / 6);
    EXPECT_EQ(r.PosX, 0);
    EXPECT_EQ(r.Alpha, 0);
    EXPECT_EQ(form->Channels, 1);
    EXPECT_EQ(form->size(), QSize(1016, 741));
    EXPECT_EQ(form->PaintBox1->size(), QSize(1001, 677));
    EXPECT_EQ(form->Button_Close->geometry(), QRect(925, 16, 75, 25));
}

TEST_F(BeamspotWindow, EveryControlHasItsPlaceRangeStepAndStartValue)
{
    // One row per spin box. Limits and steps are compared without tolerance, which works because
    // 0.5 and the whole numbers are exact in a double.
    struct SpinCase {
        const char *name;
        TRxSpinEdit *edit;
        TRxSpinEdit::TValueType type;
        int decimals;
        double min, max, step;
        const char *text;
        QRect place;
    };
    const SpinCase spins[] = {
        {"Channels", form->RxSpinEdit_Channels, TRxSpinEdit::vtInteger, 0, 1, 32, 1, "1", {8, 24, 65, 24}},
        {"Height", form->RxSpinEdit_Height, TRxSpinEdit::vtFloat, 1, 0, 25, 0.5, "6.0", {224, 24, 65, 24}},
        {"Angle", form->RxSpinEdit_a, TRxSpinEdit::vtInteger, 0, 0, 90, 1, "30", {304, 24, 65, 24}},
    };
    for (const SpinCase &c : spins) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.edit->ValueType(), c.type);
        EXPECT_EQ(c.edit->Decimal(), c.decimals);
        EXPECT_EQ(c.edit->MinValue(), c.min);
        EXPECT_EQ(c.edit->MaxValue(), c.max);
        EXPECT_EQ(c.edit->Increment(), c.step);
        EXPECT_EQ(c.edit->text(), c.text);
        EXPECT_EQ(c.edit->geometry(), c.place);
    }

    struct OtherCase {
        const char *name;
        QWidget *widget;
        QString text;
        QPoint at;
        QSize size; // empty: sized to its text
    };
    const OtherCase others[] = {
        {"Label4", form->Label4, "Channels", {8, 4}, {}},
        {"Label3", form->Label3, "Radiator Model", {88, 4}, {}},
        {"Label1", form->Label1, "Height", {224, 4}, {}},
        {"Label2", form->Label2, "Angle", {304, 4}, {}},
        {"ComboBox_Type", form->ComboBox_Type, "Orvane QB25", {88, 24}, {121, 24}},
        {"Button_Print", form->Button_Print, "Print", {416, 16}, {75, 25}},
        {"Button_Save", form->Button_Save, "Save to bmp", {512, 16}, {105, 25}},
        {"Button_Close", form->Button_Close, "Close", {925, 16}, {75, 25}},
        {"Panel1", form->Panel1, QString(), {8, 56}, {1001, 677}},
    };
    for (const OtherCase &c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->pos(), c.at);
        // The labels give {} as their size, a QSize of -1 by -1 that counts as empty, so only
        // their position is compared.
        if (!c.size.isEmpty()) {
            EXPECT_EQ(c.widget->size(), c.size);
        }
        // The text is read through the widget's real class; for a widget that is none of these
        // three the row's text is not looked at.
        if (auto *label = qobject_cast<QLabel *>(c.widget)) {
            EXPECT_EQ(label->text(), c.text);
        } else if (auto *button = qobject_cast<QPushButton *>(c.widget)) {
            EXPECT_EQ(button->text(), c.text);
        } else if (auto *combo = qobject_cast<QComboBox *>(c.widget)) {
            EXPECT_EQ(combo->currentText(), c.text);
        }
    }
    EXPECT_EQ(form->Timer_Refresh->interval(), 200);
    EXPECT_FALSE(form->Timer_Refresh->isActive()); // off until the first change
}

TEST_F(BeamspotWindow, TabWalksTheDesignedKeyboardOrder)
{
    // The panel takes no focus; the chain closes on itself.
    const std::vector<std::pair<const char *, QWidget *>> chain = {
        {"Button_Print", form->Button_Print},
        {"Button_Save", form->Button_Save},
        {"RxSpinEdit_Height", form->RxSpinEdit_Height},
        {"RxSpinEdit_a", form->RxSpinEdit_a},
        {"Button_Close", form->Button_Close},
        {"ComboBox_Type", form->ComboBox_Type},
        {"RxSpinEdit_Channels", form->RxSpinEdit_Channels},
        {"Button_Print", form->Button_Print},
    };
    // Tab moves on from whatever has the focus, so the walk needs a known first stop.
    form->Button_Print->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(form->Button_Print->hasFocus());
    // Button_Print stands at both ends of the list, so eight entries make seven steps and the last
    // one checks the wrap from RxSpinEdit_Channels. Each key goes to the widget focused at that
    // moment, so one wrong stop upsets the later steps too.
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(chain[i].second->hasFocus()) << "after " << chain[i - 1].first << " expected " << chain[i].first;
    }
    // Shift+Tab walks it backwards.
    for (std::size_t i = chain.size() - 1; i > 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(chain[i - 1].second->hasFocus()) << "before " << chain[i].first;
    }
}

TEST_F(BeamspotWindow, DrawsTheDefaultFootprintRightOfTheOrigin)
{
    ASSERT_EQ(form->OuterHeight(), 768);
    const QImage plot = PlotImage();
    // The radiator's red marker covers the origin dot at (200, 384); the axes
    // run through it.
    EXPECT_EQ(plot.pixelColor(196, 384), Red);
    // The marker reaches 4 pixels left of the origin: column 196 is still red, while 195 already
    // shows the axis.
    EXPECT_EQ(plot.pixelColor(195, 384), Blue);
    EXPECT_EQ(plot.pixelColor(200, 378), Blue);
    EXPECT_EQ(plot.pixelColor(900, 384), Blue);
    EXPECT_EQ(plot.pixelColor(200, 100), Blue);
    // The footprint: 0.968 m to 25.809 m ahead, widest (7.555 m) at 13.388 m;
    // 18 pixels per metre.
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 17, 384, 4));
    // Metres become pixels at 18 each: 0.968 gives 17, 25.809 gives 465, 13.388 gives 241 and
    // 7.555 gives 136. The reach leaves room for rounding.
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 465, 384, 4));
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 241, 384 - 136, 2));
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 241, 384 + 136, 2));
    // This box covers rows 234 to 244, while the edge belongs at row 248, so red here would mean a
    // footprint that is too wide.
    EXPECT_FALSE(ColourNear(plot, Red, 200 + 241, 384 - 145, 5));
    // Columns 120 to 180 stop short of the marker, whose edge is at 196.
    EXPECT_FALSE(ColourNear(plot, Red, 150, 384, 30)); // nothing behind the radiator
}

TEST_F(BeamspotWindow, ChannelCountIsWholeAndLimited)
{
    // The box takes no decimals: a typed point is refused, and a value set
    // with a fraction shows (and counts) its nearest whole number.
    struct Case {
        const char *typed;
        const char *shown;
        int channels;
    };
    // Text and count part ways while typing: 40 stays in the box but the form counts 32, and 0 or
    // an empty box counts as 1. In 2.6 the point is refused, which leaves the digits 26.
    for (auto c : {Case{"40", "40", 32}, Case{"5", "5", 5}, Case{"0", "0", 1}, Case{"32", "32", 32},
                   Case{"2.6", "26", 26}, Case{"", "", 1}}) {
        Type(form->RxSpinEdit_Channels, QString::fromLatin1(c.typed));
        EXPECT_EQ(form->RxSpinEdit_Channels->text(), c.shown) << c.typed;
        EXPECT_EQ(form->Channels, c.channels) << c.typed;
    }
    struct SetCase {
        double value;
        int channels;
    };
    // Halves go to the even neighbour, so 2.5 counts as 2 and 3.5 as 4; 0.4 ends at the minimum of
    // 1.
    for (auto c : {SetCase{2.5, 2}, SetCase{3.5, 4}, SetCase{31.7, 32}, SetCase{0.4, 1}}) {
        form->RxSpinEdit_Channels->SetValue(c.value);
        EXPECT_EQ(form->Channels, c.channels) << c.value;
    }
}

TEST_F(BeamspotWindow, InputsReachTheRecordAsTyped)
{
    Type(form->RxSpinEdit_Height, "12.5");
    Type(form->RxSpinEdit_a, "90");
    // One reference serves the whole test, because edits change this record in place rather than
    // replace it.
    const TRadiatorInfo &r = *form->RadiatorList.front();
    EXPECT_DOUBLE_EQ(r.RHeight, 12.5);
    EXPECT_DOUBLE_EQ(r.Beta, std::numbers::pi / 2);
    // A decimal comma is the point, at every keystroke on the way.
    Type(form->RxSpinEdit_Height, "7,");
    EXPECT_EQ(form->RxSpinEdit_Height->text(), "7.");
    EXPECT_DOUBLE_EQ(r.RHeight, 7);
    QTest::keyClicks(form->RxSpinEdit_Height, "5");
    EXPECT_DOUBLE_EQ(r.RHeight, 7.5);
    // Out of range while typing, limited when the field loses the focus.
    Type(form->RxSpinEdit_Height, "30");
    // Unlike the channel count, the height reaches the record unlimited: 30 is held although the
    // box allows 25 at most. Moving the focus limits the box, and that change brings 25 into the
    // record.
    EXPECT_DOUBLE_EQ(r.RHeight, 30);
    form->Button_Print->setFocus();
    EXPECT_DOUBLE_EQ(r.RHeight, 25);
}

TEST_F(BeamspotWindow, TheWheelChangesOnlyTheBoxBeingEdited)
{
    // Parks the focus on a button, so that none of the three boxes has it.
    form->Button_Print->setFocus();
    const TRadiatorInfo &r = *form->RadiatorList.front();
    for (TRxSpinEdit *edit : {form->RxSpinEdit_Channels, form->RxSpinEdit_Height, form->RxSpinEdit_a}) {
        const QString before = edit->text();
        RollWheel(edit, 1);
        EXPECT_EQ(edit->text(), before);
        EXPECT_FALSE(edit->hasFocus());
    }
    EXPECT_DOUBLE_EQ(r.Beta, std::numbers::pi / 6);
    EXPECT_FALSE(form->Timer_Refresh->isActive()) << "nothing changed, nothing to redraw";

    form->RxSpinEdit_a->setFocus();
    // Two notches at step 1 take 30 to 32 degrees, and the record follows in radians.
    RollWheel(form->RxSpinEdit_a, 2);
    EXPECT_EQ(form->RxSpinEdit_a->text(), "32");
    EXPECT_DOUBLE_EQ(r.Beta, 32 * std::numbers::pi / 180);
}

TEST_F(BeamspotWindow, ABurstOfChangesGivesOneRepaintWithTheLastValues)
{
    QTest::qWait(300); // let start-up paints settle
    PaintCounter counter;
    form->PaintBox1->installEventFilter(&counter);
    form->RxSpinEdit_Height->SetValue(7);
    // With an interval of 200 ms, about 80 ms are left after this wait. A restart by the second
    // change would put it back near 200, above the 100 allowed below.
    QTest::qWait(120);
    form->RxSpinEdit_Height->SetValue(8);
    // A running timer is not restarted by a later change.
    EXPECT_LE(form->Timer_Refresh->remainingTime(), 100);
    form->RxSpinEdit_a->SetValue(90);
    EXPECT_EQ(counter.paints, 0); // handlers never draw
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    // Longer than the interval, so a second refresh, had one been started, would be counted by
    // now.
    QTest::qWait(300);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_FALSE(form->Timer_Refresh->isActive());
    // The repaint shows the last values: at height 8 straight down, a circle
    // of 6.4 m (115 px) around the origin.
    const QImage plot = PlotImage();
    // At 18 pixels per metre 6.4 m gives 115. A beam pointing straight down reaches as far behind
    // the origin as to its sides, so red is expected on the left here, where the default footprint
    // has none.
    EXPECT_TRUE(ColourNear(plot, Red, 200 - 115, 384, 3));
    EXPECT_TRUE(ColourNear(plot, Red, 200, 384 - 115, 3));
    EXPECT_TRUE(ColourNear(plot, Red, 200, 384 + 115, 3));
    form->PaintBox1->removeEventFilter(&counter);
}

TEST_F(BeamspotWindow, TallerWindowMovesTheOriginDownByHalf)
{
    form->resize(1016, 941);
    QTest::qWait(50);
    // The 200 extra rows all go to the plot, 677 + 200 = 877, but move the origin by only 100:
    // (941 + 27) / 2 = 484.
    EXPECT_EQ(form->PaintBox1->size(), QSize(1001, 877));
    EXPECT_EQ(form->Button_Close->x(), 925);
    const QImage plot = PlotImage();
    EXPECT_EQ(plot.pixelColor(196, 484), Red);
    EXPECT_EQ(plot.pixelColor(195, 484), Blue);
    EXPECT_EQ(plot.pixelColor(900, 484), Blue);
    form->resize(1216, 741);
    // The button and the plot's right edge both follow the 200 extra columns: 925 becomes 1125 and
    // 1001 becomes 1201.
    EXPECT_EQ(form->Button_Close->x(), 1125);
    EXPECT_EQ(form->PaintBox1->size(), QSize(1201, 677));
}

TEST_F(BeamspotWindow, SaveToBmpWritesTheClientArea)
{
    QTemporaryDir dir;
    prompts.fileNames.push_back(dir.filePath("plot")); // typed without extension
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    QFile file(dir.filePath("plot.bmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 26 bytes are enough: the signature comes first, the width is at offset 18 and the height at
    // offset 22.
    const QByteArray header = file.read(26);
    ASSERT_EQ(header.left(2), "BM");
    // BMP numbers are little-endian. Each byte passes through quint8 first, because a negative
    // char would spread its sign over the higher bits: the bytes F8 03 00 00 give 0x3F8 = 1016.
    auto le32 = [&](int at) {
        return qint32(quint8(header[at]) | quint8(header[at + 1]) << 8 | quint8(header[at + 2]) << 16 |
                      quint8(header[at + 3]) << 24);
    };
    EXPECT_EQ(le32(18), 1016);
    // A negative height marks a bitmap stored from the top row down, so either sign is accepted.
    EXPECT_EQ(std::abs(le32(22)), 741);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
}

TEST_F(BeamspotWindow, CancelledSaveWritesNothing)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // where a name-less write would land
    // Cancelled, and confirmed without a name.
    prompts.fileNames.push_back(std::nullopt);
    // Each click uses up one answer in the order queued: the first meets nullopt, the second the
    // empty name.
    prompts.fileNames.push_back(QString());
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    // Restored before the checks, so that neither later tests nor the removal of the temporary
    // directory meet a changed working directory.
    QDir::setCurrent(before);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 2);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
    // Hidden entries are listed too, because an empty name with the suffix added would be .bmp,
    // which Unix treats as hidden.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(BeamspotWindow, SaveDialogAsksForABitmapAndBeforeOverwriting)
{
    // No file name is queued, yet the request and its options are recorded all the same.
    QTest::mouseClick(form->Button_Save, Qt::LeftButton); // cancelled
    ASSERT_EQ(prompts.asked.size(), 1u);
    const FileDialogOptions &options = prompts.asked.front().options;
    EXPECT_TRUE(options.filter.startsWith("Bitmap|*.bmp")) << options.filter.toStdString();
    EXPECT_FALSE(options.filter.contains("*.*")) << options.filter.toStdString();
    EXPECT_EQ(options.defaultSuffix, "bmp");
    EXPECT_TRUE(options.confirmOverwrite);
}

TEST_F(BeamspotWindow, SavedBitmapHoldsTheWindowsPixels)
{
    QTemporaryDir dir;
    prompts.fileNames.push_back(dir.filePath("plot.bmp"));
    QTest::mouseClick(form->Button_Save, Qt::LeftButton);
    const QImage saved(dir.filePath("plot.bmp"), "BMP");
    ASSERT_FALSE(saved.isNull());
    const QImage window = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The loop below reads both images at the same coordinates, so their sizes have to agree
    // first.
    ASSERT_EQ(saved.size(), window.size());
    const QImage a = saved.convertToFormat(QImage::Format_RGB32);
    // Differences are counted rather than asserted one by one, so a failure gives one message that
    // tells how many pixels are wrong.
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != window.pixel(x, y);
    EXPECT_EQ(differing, 0);
    // The plot is in it: the radiator's red marker at the origin.
    const QPoint origin = form->PaintBox1->mapTo(form.get(), QPoint(200, 384));
    // The bitmap uses the window's coordinates, hence the mapping; 4 pixels left of the origin is
    // the marker's edge, clear of its centre.
    EXPECT_EQ(a.pixelColor(origin - QPoint(4, 0)), Red);
}

TEST(BeamspotPrinting, PrintsThroughTheSeamOrSavesAPdfWithoutAPrinter)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    PdfFormPrinter pdf(dir.filePath("page.pdf"));
    {
        // The inner block ends this window before the second one is built. The prompts are shared
        // by both, and finding them unused here lets the later counts start from zero.
        TForm1 form(prompts, pdf);
        form.show();
        QTest::mouseClick(form.Button_Print, Qt::LeftButton);
        EXPECT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.lastSettings.orientation, PrintOrientation::Current);
        EXPECT_EQ(pdf.lastSettings.scale, PrintScale::Proportional);
        EXPECT_GT(QFile(dir.filePath("page.pdf")).size(), 1000);
        EXPECT_TRUE(prompts.asked.empty());
    }
    // The programs' own printer on a machine without any: the page goes to
    // the PDF file chosen, and the window is left as it was.
    NoFormPrinter none;
    TForm1 form(prompts, none);
    form.show();
    const double height = form.RadiatorList.front()->RHeight;
    prompts.fileNames.push_back(dir.filePath("saved"));
    QTest::mouseClick(form.Button_Print, Qt::LeftButton);
    ASSERT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
    EXPECT_EQ(prompts.asked.front().options.title, SaveAsPdfTitle());
    QFile saved(dir.filePath("saved.pdf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The image's width stands as plain text in the file, outside the pixel data, so it can be
    // searched for in the raw bytes.
    EXPECT_TRUE(bytes.contains("/Width " + QByteArray::number(form.width()))) << "no image of the window";
    EXPECT_EQ(form.RadiatorList.front()->RHeight, height);
    EXPECT_TRUE(form.isVisible());

    // Cancelled: nothing written, nothing said.
    QTest::mouseClick(form.Button_Print, Qt::LeftButton);
    // The first click used up the queued name, so this one is answered as a cancel and only raises
    // the count from 1 to 2.
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 2);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"page.pdf", "saved.pdf"}));
}

namespace {

// Window frames of several platforms: none, the design's, a tall one, and
// whatever the test platform itself reports.
struct FrameCase {
    const char *name;
    // Empty leaves the frame height to the platform, which differs from 0, a window without a
    // frame.
    std::optional<int> frame;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside
// FrameCase.
void PrintTo(const FrameCase &c, std::ostream *os)
{
    *os << c.name;
}

// Carries only the parameter; the test body builds the window itself, because the frame height has
// to be set before the window is shown.
class BeamspotFrame : public ::testing::TestWithParam<FrameCase>
{
};

} // namespace

TEST_P(BeamspotFrame, OriginRowIsHalfTheOuterHeight)
{
    ScriptedPrompts prompts;
    PdfFormPrinter printer{QString()};
    TForm1 form(prompts, printer);
    form.SetFrameHeight(GetParam().frame);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The outer height is the frame's: caption and borders included.
    const int outer = GetParam().frame ? 741 + *GetParam().frame : form.frameGeometry().height();
    EXPECT_EQ(form.OuterHeight(), outer);
    // Integer division drops the half: without a frame 741 / 2 gives row 370, with the tall
    // caption 802 / 2 gives 401.
    const int row = outer / 2;
    // A tall platform frame could push the row out of the plot, and the pixel checks below would
    // then read outside the image.
    ASSERT_LT(row + 8, form.PaintBox1->height());
    const QImage plot = form.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plot.pixelColor(196, row), Red);  // the marker on the origin
    EXPECT_EQ(plot.pixelColor(900, row), Blue); // the X axis through it
    // Column 900 lies far right of the footprint, which ends near 665, so the axis is seen alone.
    // It has to cover the origin row and the one above, and to leave the rows 3 above and 2 below
    // free.
    EXPECT_EQ(plot.pixelColor(900, row - 1), Blue);
    EXPECT_NE(plot.pixelColor(900, row - 3), Blue);
    EXPECT_NE(plot.pixelColor(900, row + 2), Blue);
}

// The labels become part of the test names, so each must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Frames, BeamspotFrame,
                         ::testing::Values(FrameCase{"NoFrame", 0}, FrameCase{"DesignFrame", 27},
                                           FrameCase{"TallCaption", 61}, FrameCase{"AsThePlatformReports", {}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BeamspotFrameLearnt, AFrameKnownOnlyAfterTheFirstPaintRepaintsWithTheNewOrigin)
{
    ScriptedPrompts prompts;
    PdfFormPrinter printer{QString()};
    TForm1 form(prompts, printer);
    // Frame 0 puts the first origin at row 741 / 2 = 370; the later 40 moves it to 781 / 2 = 390.
    form.SetFrameHeight(0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Start-up paints have to be over before the counter is installed, or they would pass for the
    // repaint that the new frame must cause.
    QTest::qWait(50);
    PaintCounter counter;
    form.PaintBox1->installEventFilter(&counter);
    // The window manager frames the window later; no input changes.
    form.SetFrameHeight(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    // Kept rather than assumed to be 1, as only a further paint matters from here on.
    const int paints = counter.paints;
    form.SetFrameHeight(40); // the same frame again: nothing to redraw
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, paints);
    form.PaintBox1->removeEventFilter(&counter);
    const QImage plot = form.PaintBox1->grab().toImage();
    EXPECT_EQ(plot.pixelColor(900, 390), Blue);
    // An axis still at the old row would mean that the former picture was not cleared.
    EXPECT_NE(plot.pixelColor(900, 370), Blue);
}

TEST_F(BeamspotWindow, BoldLabelsDrawThickAndWhole)
{
    // A named local, so that it lasts through both the repaint and the check.
    ScopedSyntheticBold style;
    form->update();
    ExpectBoldLabelsThickAndWhole(form.get());
}
