// The reception layer on its own: the map painted on a plot's image, over a
// floor plan and without one, and the figure's thread giving the newest
// room's figure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <numbers>

#include "footprint/PlotFrame.h"
#include "reception/ReceptionField.h"
#include "reception/ReceptionShares.h"
#include "room/ReceptionInput.h"
#include "room/ReceptionLayer.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

RoomState Room()
{
    RoomState room;
    room.RoomLength = 20;
    room.RoomWidth = 12;
    room.Channels = 16;
    for (const TRadiatorInfo &r :
         {TRadiatorInfo{1, 6, 4, 0, 80 * Deg, 35 * Deg}, TRadiatorInfo{1, 5, 16, 12, -100 * Deg, 40 * Deg}})
        room.RadiatorList.push_back(std::make_unique<TRadiatorInfo>(r));
    return room;
}

// A pattern the map must leave off the floor, and blend over on it.
QImage Pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image.setPixel(i, j, qRgb((i * 7) & 255, (j * 5) & 255, ((i + j) * 3) & 255));
    return image;
}

} // namespace

TEST(ReceptionLayer, PaintsTheFloorAloneOverWhatIsThereOrThroughIt)
{
    const RoomState room = Room();
    const ReceptionField field(MakeRoomReception(room));
    struct Case {
        const char *name;
        bool seeThrough;
        int width, height;
    };
    const Case cases[] = {
        {"plain", false, 400, 300},
        {"over a floor plan", true, 400, 300},
        {"a plot narrower than the room", false, 150, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlotFrame frame = c.width < 200
                                    ? PlotFrame{-20, 260, 13}
                                    : ComputePlotFrame(c.width, c.height, room.RoomLength, room.RoomWidth, RoomLayout);
        const QImage under = Pattern(c.width, c.height);
        QImage image = under;
        ReceptionLayer layer;
        layer.PaintMap(image, frame, room, c.seeThrough);
        int floor = 0, wrong = 0;
        for (int j = 0; j < c.height; ++j)
            for (int i = 0; i < c.width; ++i) {
                const double x = double(i - frame.OriginX) / frame.PixelsPerMetre;
                const double y = double(frame.OriginY - j) / frame.PixelsPerMetre;
                // A centre on the floor's very edge lies under the room's
                // outline: either way is right there.
                if (x == 0 || x == room.RoomLength || y == 0 || y == room.RoomWidth)
                    continue;
                QRgb expected = under.pixel(i, j);
                if (x >= 0 && x <= room.RoomLength && y >= 0 && y <= room.RoomWidth) {
                    ++floor;
                    const MarginClass k = field.ClassAt(x, y);
                    expected = c.seeThrough ? SeeThroughReceptionColor(k, under.pixel(i, j)) : ReceptionClassColor(k);
                }
                wrong += image.pixel(i, j) != expected;
            }
        EXPECT_GT(floor, 1000);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ReceptionLayer, SeeThroughColourLiesBetweenTheClassAndThePlan)
{
    // Three fifths class colour: white under it comes out lighter, black darker.
    for (MarginClass c : {MarginClass::NotReceived, MarginClass::Low, MarginClass::Medium, MarginClass::High}) {
        const QRgb colour = ReceptionClassColor(c);
        const QRgb overWhite = SeeThroughReceptionColor(c, qRgb(255, 255, 255));
        const QRgb overBlack = SeeThroughReceptionColor(c, qRgb(0, 0, 0));
        EXPECT_EQ(qRed(overWhite), (qRed(colour) * 3 + 255 * 2 + 2) / 5);
        EXPECT_EQ(qGreen(overBlack), (qGreen(colour) * 3 + 2) / 5);
        EXPECT_NE(overWhite, overBlack);
    }
    // Every class keeps a colour of its own, none of them white.
    const QRgb all[] = {ReceptionNotReceivedColor, ReceptionLowColor, ReceptionMediumColor, ReceptionHighColor};
    for (std::size_t a = 0; a < 4; ++a) {
        EXPECT_NE(all[a] & 0xFFFFFFu, 0xFFFFFFu);
        for (std::size_t b = a + 1; b < 4; ++b)
            EXPECT_NE(all[a], all[b]);
    }
}

TEST(ReceptionLayer, FigureIsTheNewestRoomsAfterQuickEdits)
{
    RoomState room = Room();
    ReceptionLayer layer;
    int changed = 0;
    QObject::connect(&layer, &ReceptionLayer::FigureChanged, [&] { ++changed; });
    // Ten edits before any figure is in: each asks for the newest.
    for (int k = 0; k < 10; ++k) {
        room.RadiatorList[0]->PosX = 2 + k;
        layer.RoomChanged();
        layer.FigureText(room);
    }
    EXPECT_TRUE(layer.Pending());
    // Left to its thread, the last room's figure comes in.
    for (int wait = 0; wait < 2000 && layer.Pending(); ++wait) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    ASSERT_FALSE(layer.Pending());
    EXPECT_GE(changed, 1);
    const ReceptionShares fresh = ComputeReceptionShares(ReceptionField(MakeRoomReception(room)));
    EXPECT_EQ(layer.FigureText(room).toStdString(), ReceivedText(fresh));
}
