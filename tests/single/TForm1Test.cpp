#include <gtest/gtest.h>

#include "tests/support/PaintCounter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <numbers>

#include "platform/FormPrinter.h"
#include "platform/Prompts.h"
#include "platform/TPaintBox.h"
#include "platform/TRxSpinEdit.h"
#include "single/TForm1.h"

namespace {

class BeamspotWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>(prompts, printer);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    QImage PlotImage() { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void Type(TRxSpinEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Whether any pixel of the colour lies within the box around (x, y).
    static bool ColourNear(const QImage &image, QColor colour, int x, int y, int reach)
    {
        for (int v = y - reach; v <= y + reach; ++v)
            for (int u = x - reach; u <= x + reach; ++u)
                if (image.rect().contains(u, v) && image.pixelColor(u, v) == colour)
                    return true;
        return false;
    }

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
    ASSERT_EQ(form->RadiatorList.size(), 1u);
    const TRadiatorInfo &r = *form->RadiatorList.front();
    EXPECT_EQ(r.RType, 1);
    EXPECT_EQ(r.RHeight, 6);
    EXPECT_DOUBLE_EQ(r.Beta, std::numbers::pi / 6);
    EXPECT_EQ(r.PosX, 0);
    EXPECT_EQ(r.Alpha, 0);
    EXPECT_EQ(form->Channels, 1);
    EXPECT_EQ(form->size(), QSize(1016, 741));
    EXPECT_EQ(form->PaintBox1->size(), QSize(1001, 677));
    EXPECT_EQ(form->Button_Close->geometry(), QRect(925, 16, 75, 25));
}

TEST_F(BeamspotWindow, DrawsTheDefaultFootprintRightOfTheOrigin)
{
    ASSERT_EQ(form->OuterHeight(), 768); // offscreen: no frame is reported
    const QImage plot = PlotImage();
    // The radiator's red marker covers the origin dot at (200, 384); the axes
    // run through it.
    EXPECT_EQ(plot.pixelColor(196, 384), Red);
    EXPECT_EQ(plot.pixelColor(195, 384), Blue);
    EXPECT_EQ(plot.pixelColor(200, 378), Blue);
    EXPECT_EQ(plot.pixelColor(900, 384), Blue);
    EXPECT_EQ(plot.pixelColor(200, 100), Blue);
    // The footprint: 0.968 m to 25.809 m ahead, widest (7.555 m) at 13.388 m;
    // 18 pixels per metre.
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 17, 384, 4));
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 465, 384, 4));
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 241, 384 - 136, 2));
    EXPECT_TRUE(ColourNear(plot, Red, 200 + 241, 384 + 136, 2));
    EXPECT_FALSE(ColourNear(plot, Red, 200 + 241, 384 - 145, 5));
    EXPECT_FALSE(ColourNear(plot, Red, 150, 384, 30)); // nothing behind the radiator
}

TEST_F(BeamspotWindow, ChannelCountIsRoundedAndLimited)
{
    struct Case { const char *typed; int channels; };
    for (auto c : {Case{"40", 32}, Case{"5", 5}, Case{"0", 1}, Case{"32", 32}}) {
        Type(form->RxSpinEdit_Channels, QString::fromLatin1(c.typed));
        EXPECT_EQ(form->Channels, c.channels) << c.typed;
    }
}

TEST_F(BeamspotWindow, InputsReachTheRecordAsTyped)
{
    Type(form->RxSpinEdit_Height, "12.5");
    Type(form->RxSpinEdit_a, "90");
    const TRadiatorInfo &r = *form->RadiatorList.front();
    EXPECT_DOUBLE_EQ(r.RHeight, 12.5);
    EXPECT_DOUBLE_EQ(r.Beta, std::numbers::pi / 2);
    // Out of range while typing, limited when the field loses the focus.
    Type(form->RxSpinEdit_Height, "30");
    EXPECT_DOUBLE_EQ(r.RHeight, 30);
    form->Button_Print->setFocus();
    EXPECT_DOUBLE_EQ(r.RHeight, 25);
}

TEST_F(BeamspotWindow, ABurstOfChangesGivesOneRepaintWithTheLastValues)
{
    QTest::qWait(300); // let start-up paints settle
    PaintCounter counter;
    form->PaintBox1->installEventFilter(&counter);
    form->RxSpinEdit_Height->SetValue(7);
    QTest::qWait(120);
    form->RxSpinEdit_Height->SetValue(8);
    // A running timer is not restarted by a later change.
    EXPECT_LE(form->Timer_Refresh->remainingTime(), 100);
    form->RxSpinEdit_a->SetValue(90);
    EXPECT_EQ(counter.paints, 0); // handlers never draw
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    QTest::qWait(300);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_FALSE(form->Timer_Refresh->isActive());
    // The repaint shows the last values: at height 8 straight down, a circle
    // of 6.4 m (115 px) around the origin.
    const QImage plot = PlotImage();
    EXPECT_TRUE(ColourNear(plot, Red, 200 - 115, 384, 3));
    EXPECT_TRUE(ColourNear(plot, Red, 200, 384 - 115, 3));
    EXPECT_TRUE(ColourNear(plot, Red, 200, 384 + 115, 3));
    form->PaintBox1->removeEventFilter(&counter);
}

TEST_F(BeamspotWindow, TallerWindowMovesTheOriginDownByHalf)
{
    form->resize(1016, 941);
    QTest::qWait(50);
    EXPECT_EQ(form->PaintBox1->size(), QSize(1001, 877));
    EXPECT_EQ(form->Button_Close->x(), 925);
    const QImage plot = PlotImage();
    EXPECT_EQ(plot.pixelColor(196, 484), Red);
    EXPECT_EQ(plot.pixelColor(195, 484), Blue);
    EXPECT_EQ(plot.pixelColor(900, 484), Blue);
    form->resize(1216, 741);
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
    const QByteArray header = file.read(26);
    ASSERT_EQ(header.left(2), "BM");
    auto le32 = [&](int at) {
        return qint32(quint8(header[at]) | quint8(header[at + 1]) << 8 | quint8(header[at + 2]) << 16 |
                      quint8(header[at + 3]) << 24);
    };
    EXPECT_EQ(le32(18), 1016);
    EXPECT_EQ(std::abs(le32(22)), 741);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
}

TEST_F(BeamspotWindow, CancelledSaveWritesNothing)
{
    QTest::mouseClick(form->Button_Save, Qt::LeftButton); // empty script: cancelled
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 1);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
}

TEST(BeamspotPrinting, PrintsThroughTheSeamOrSavesAPdfWithoutAPrinter)
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    PdfFormPrinter pdf(dir.filePath("page.pdf"));
    {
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
    EXPECT_TRUE(bytes.contains("/Width " + QByteArray::number(form.width()))) << "no image of the window";
    EXPECT_EQ(form.RadiatorList.front()->RHeight, height);
    EXPECT_TRUE(form.isVisible());

    // Cancelled: nothing written, nothing said.
    QTest::mouseClick(form.Button_Print, Qt::LeftButton);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::SaveFile), 2);
    EXPECT_EQ(prompts.Count(ScriptedPrompts::Asked::Error), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"page.pdf", "saved.pdf"}));
}
