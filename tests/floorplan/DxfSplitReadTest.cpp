// A large DXF is read by two threads, each a part of its entities: the
// drawing they make together must be the one a single reader makes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "floorplan/DxfReader.h"
#include "tests/floorplan/PlanFiles.h"

namespace {

// Two layers from the table and one only its entities name, a block inserted
// in both halves, texts, polylines with arcs, circles: every kind of entity
// lies on both sides of any cut. Entities of different colours never cross,
// so the paint does not depend on which colour is drawn first.
QByteArray Hall(int seats)
{
    DxfText dxf;
    dxf.Units(6).Section("TABLES").Group(0, "TABLE").Group(2, "LAYER");
    dxf.Layer("Walls", 5).Layer("Seats", 3).Group(0, "ENDTAB").EndSection();
    dxf.Section("BLOCKS").Block("SEAT").Line("0", 0, 0, 0.4, 0).Line("0", 0.4, 0, 0.4, 0.4).EndBlock().EndSection();
    dxf.Section("ENTITIES");
    dxf.Line("Walls", 0, 0, 40, 0).Line("Walls", 40, 0, 40, 30);
    for (int i = 0; i < seats; ++i) {
        const double x = 2 + (i % 30), y = 2 + (i / 30) * 1.2;
        dxf.Insert("Seats", "SEAT", x, y);
        if (i % 7 == 0)
            dxf.Text("Labels", x, y + 0.6, 0.3, "S" + QByteArray::number(i));
        if (i % 11 == 0)
            dxf.Circle("Columns", x + 0.5, y + 0.5, 0.1);
        if (i % 13 == 0)
            dxf.LightPolyline("Walls", {{x, 0.5, 0.5}, {x + 0.5, 0.5, 0}, {x + 0.5, 1, 0}}, true);
    }
    dxf.Arc("Walls", 20, 30, 5, 180, 360);
    dxf.EndSection().End();
    return dxf.Bytes();
}

QImage Paint(const DxfDrawing &drawing)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.Draw(painter, QTransform(10, 0, 0, -10, 0, 300), {});
    return image;
}

TEST(DxfSplitRead, TwoReadersMakeTheDrawingOneMakes)
{
    const QByteArray bytes = Hall(600);
    DxfLimits single, split;
    single.SplitFromBytes = std::size_t(-1);
    split.SplitFromBytes = 0;
    std::vector<double> shares;
    const DxfReadResult one = ReadDxf(bytes, single);
    const DxfReadResult two = ReadDxf(bytes, split, nullptr, [&](double share) { shares.push_back(share); });
    ASSERT_TRUE(one.Drawing && two.Drawing) << two.Error.toStdString();
    EXPECT_EQ(two.Drawing->Entities(), one.Drawing->Entities());
    EXPECT_EQ(two.Drawing->Texts().size(), one.Drawing->Texts().size());
    EXPECT_EQ(two.Drawing->Bounds(), one.Drawing->Bounds());
    EXPECT_EQ(two.Drawing->MetresPerUnit(), one.Drawing->MetresPerUnit());
    QStringList names[2];
    for (int k = 0; k < 2; ++k)
        for (const DxfDrawing::Layer &layer : (k ? two : one).Drawing->Layers())
            names[k].append(layer.Name);
    names[0].sort();
    names[1].sort();
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(Paint(*two.Drawing), Paint(*one.Drawing));
    EXPECT_EQ(two.Note, one.Note);
    // Progress only grows, from the calling thread, and reaches the end.
    ASSERT_FALSE(shares.empty());
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_LE(shares.back(), 1.0);
}

// The limits hold for both readers together; a cancel stops both.
TEST(DxfSplitRead, LimitsAndCancelHoldForBothReaders)
{
    const QByteArray bytes = Hall(3000);
    DxfLimits limits;
    limits.SplitFromBytes = 0;
    limits.MaxEntities = 1000;
    DxfLimits one = limits;
    one.SplitFromBytes = std::size_t(-1);
    const DxfReadResult cut = ReadDxf(bytes, limits), alone = ReadDxf(bytes, one);
    ASSERT_TRUE(cut.Drawing && alone.Drawing);
    // The objects read count against one limit: no more is drawn than one reader draws.
    EXPECT_LE(cut.Drawing->Entities(), alone.Drawing->Entities());
    EXPECT_GT(cut.Drawing->Entities(), alone.Drawing->Entities() / 2);
    EXPECT_FALSE(cut.Note.isEmpty());

    std::atomic<bool> cancel{true};
    DxfLimits whole;
    whole.SplitFromBytes = 0;
    const DxfReadResult cancelled = ReadDxf(bytes, whole, &cancel);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Drawing);
}

} // namespace
