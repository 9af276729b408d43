/*
 * Covers how a panel rescales its children and how it paints itself. The first tests take the
 * arithmetic alone: the rounded product and the placement along one axis. The resize tests then
 * follow the panel's own path, in which Loaded() records the design size and child rectangles, the
 * AutoChild flags choose what may change, and a resize computes from that record. The last ones
 * grab pixels for wallpaper, bevel and transparency and count paint events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>

#include "controls/ChildScaling.h"
#include "controls/TAutoPanel.h"

namespace {

QImage Grab(QWidget &widget)
{
    // Converting to RGB32 sets alpha to 255 throughout, so pixel() can be compared directly with
    // qRgb() values.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int Paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        // Returning false passes the event on; true would swallow it and the widget would not
        // paint.
        return false;
    }
};

} // namespace

TEST(MulDivRound, HalvesRoundAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    // 1 * 3 / 2 = 1.5 becomes 2 and -1.5 becomes -2, while 2.5 gives 3 and not the even 2. The
    // last product, 4 * 10^18, needs 64 bits, and its result is held at the largest int.
    for (const Case &k :
         {Case{320, 1786, 893, 640}, Case{1, 3, 2, 2}, Case{-1, 3, 2, -2}, Case{5, 1, 2, 3}, Case{7, 1, 2, 4},
          Case{1, 1, 3, 0}, Case{2, 1, 3, 1}, Case{-2, 1, 3, -1}, Case{2000000000, 2000000000, 1, 2147483647}}) {
        EXPECT_EQ(MulDivRound(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
    }
}

TEST(ScaleChildAxis, BothFormulas)
{
    // Design 893 wide, child at 320 with width 273, panel now 1786 wide.
    const TAxisPlacement recorded{320, 273};
    const TAxisPlacement current{320, 273};
    const TAxisPlacement stretched = ScaleChildAxis(true, true, recorded, current, 1786, 893);
    EXPECT_EQ(stretched.Pos, 640);
    EXPECT_EQ(stretched.Size, 546);
    // 640 + (546 - 273) / 2 = 776.5 goes to the even neighbour.
    const TAxisPlacement centred = ScaleChildAxis(true, false, recorded, current, 1786, 893);
    EXPECT_EQ(centred.Pos, 776);
    EXPECT_EQ(centred.Size, 273);
    // 777.5 also goes to the even neighbour, upwards.
    EXPECT_EQ(ScaleChildAxis(true, false, {321, 273}, current, 1786, 893).Pos, 778);
    // The size flag alone does nothing, nor does a design extent of 0.
    const TAxisPlacement untouched = ScaleChildAxis(false, true, recorded, {5, 6}, 1786, 893);
    EXPECT_EQ(untouched.Pos, 5);
    EXPECT_EQ(untouched.Size, 6);
    // The design extent is the divisor of the scaling, so 0 has to leave the current placement as
    // it is.
    EXPECT_EQ(ScaleChildAxis(true, true, recorded, {5, 6}, 1786, 0).Pos, 5);
}

// Qt delivers resizes of a hidden widget only when it is shown, so the panel is shown.
class AutoPanelResize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Panel.setGeometry(0, 0, 893, 321);
        Child = new QWidget(&Panel);
        Child->setGeometry(320, 40, 273, 100);
        Panel.show();
        // The child needs its geometry before Loaded(), which records what it finds at that
        // moment.
        Panel.Loaded();
    }
    TAutoPanel Panel;
    QWidget *Child = nullptr;
};

TEST_F(AutoPanelResize, LoadedRecordsTheDesignGeometryOnce)
{
    EXPECT_EQ(Panel.DesignWidth(), 893);
    EXPECT_EQ(Panel.DesignHeight(), 321);
    ASSERT_EQ(Panel.ChildGeometry().size(), 1);
    EXPECT_EQ(Panel.ChildGeometry()[0], (TChildGeometry{320, 40, 273, 100}));
    Panel.resize(400, 200);
    // The second call comes at width 400; if it recorded again, later resizes would scale from 400
    // instead of 893.
    Panel.Loaded();
    EXPECT_EQ(Panel.DesignWidth(), 893);
}

TEST_F(AutoPanelResize, ScalesPositionAndWidth)
{
    Panel.SetAutoChildPosLeft(true);
    Panel.SetAutoChildWidth(true);
    Panel.resize(1786, 321);
    EXPECT_EQ(Child->geometry(), QRect(640, 40, 546, 100));
}

TEST_F(AutoPanelResize, KeepsTheWidthAndMovesTheCentre)
{
    Panel.SetAutoChildPosLeft(true);
    Panel.resize(1786, 321);
    EXPECT_EQ(Child->geometry(), QRect(776, 40, 273, 100));
    // Later resizes scale from the design geometry again.
    Panel.resize(893, 642);
    EXPECT_EQ(Child->geometry(), QRect(320, 40, 273, 100));
}

TEST_F(AutoPanelResize, VerticalAxisFollowsItsOwnFlags)
{
    Panel.SetAutoChildPosTop(true);
    Panel.SetAutoChildHeight(true);
    Panel.SetAutoChildWidth(true); // without AutoChildPosLeft: no effect
    Panel.resize(1786, 642);
    // The panel doubles both ways, but only the vertical axis follows: 40 becomes 80 and 100
    // becomes 200.
    EXPECT_EQ(Child->geometry(), QRect(320, 80, 273, 200));
}

TEST_F(AutoPanelResize, NoFlagsNoMovement)
{
    Panel.resize(1786, 642);
    EXPECT_EQ(Child->geometry(), QRect(320, 40, 273, 100));
}

TEST(AutoPanel, WithoutLoadedNothingRescales)
{
    TAutoPanel panel;
    panel.setGeometry(0, 0, 100, 100);
    auto *child = new QWidget(&panel);
    child->setGeometry(10, 10, 20, 20);
    panel.show();
    panel.SetAutoChildPosLeft(true);
    panel.SetAutoChildWidth(true);
    panel.resize(200, 100);
    EXPECT_EQ(child->geometry(), QRect(10, 10, 20, 20));
    // -1 marks a design width not yet recorded, which leaves the flags without an effect.
    EXPECT_EQ(panel.DesignWidth(), -1);
}

TEST(AutoPanel, WallpaperTilesClippedToTheInnerRectangle)
{
    TAutoPanel panel;
    panel.resize(100, 50);
    panel.SetColor(clBlack);
    // A 10 x 10 tile: red corner pixel, green elsewhere.
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(qRgb(0, 255, 0));
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    panel.SetWallpaper(tile);
    const QImage image = Grab(panel);
    // Tiles start at (1, 1), inside the one-pixel bevel, so red corners fall on x = 1, 11 and so
    // on to 91 and y = 1, 11 and so on to 41. The last column of tiles begins at 91 and is cut
    // after 98.
    for (int x = 1; x <= 91; x += 10) {
        for (int y = 1; y <= 41; y += 10)
            EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(98, 48), qRgb(0, 255, 0));
    // The outer bevel stays: highlight top-left, shadow bottom-right.
    EXPECT_EQ(image.pixel(0, 0), ToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(image.pixel(5, 0), ToQColor(clBtnHighlight).rgb());
    EXPECT_EQ(image.pixel(99, 10), ToQColor(clBtnShadow).rgb());
    EXPECT_EQ(image.pixel(50, 49), ToQColor(clBtnShadow).rgb());
}

TEST(AutoPanel, WallpaperTakesPrecedenceOverTransparency)
{
    QWidget window;
    window.resize(200, 100);
    auto *panel = new TAutoPanel(&window);
    panel->setGeometry(0, 0, 100, 50);
    QImage tile(10, 10, QImage::Format_RGB32);
    tile.fill(qRgb(0, 0, 255));
    panel->SetWallpaper(tile);
    panel->SetTransparent(true);
    EXPECT_EQ(Grab(*panel).pixel(50, 25), qRgb(0, 0, 255));
}

// A window that draws a blue square of its own at (80, 70).
class DrawingWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter canvas(this);
        canvas.fillRect(QRect(80, 70, 10, 10), Qt::blue);
    }
};

TEST(AutoPanel, TransparencyShowsTheParentsDrawingBeneath)
{
    DrawingWindow window;
    window.resize(300, 200);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ToQColor(clBackground));
    window.setPalette(palette);
    // A solid block of the window, partly under the panel.
    auto *label = new QLabel(&window);
    label->setGeometry(40, 30, 40, 20);
    label->setAutoFillBackground(true);
    QPalette red = label->palette();
    red.setColor(QPalette::Window, Qt::red);
    label->setPalette(red);
    // Created after the label, so it lies above it in the stacking order; the two share x 50 to 79
    // and y 30 to 49.
    auto *panel = new TAutoPanel(&window);
    panel->setGeometry(50, 20, 100, 80);
    panel->SetColor(clYellow);
    // A control of the panel itself is still drawn on top.
    auto *inner = new QWidget(panel);
    inner->setGeometry(60, 40, 10, 10);
    inner->setAutoFillBackground(true);
    QPalette green = inner->palette();
    green.setColor(QPalette::Window, Qt::green);
    inner->setPalette(green);

    const QImage opaque = Grab(window);
    EXPECT_EQ(opaque.pixel(70, 40), ToQColor(clYellow).rgb());

    panel->SetTransparent(true);
    const QImage image = Grab(window);
    const QRgb desktop = ToQColor(clBackground).rgb();
    EXPECT_EQ(image.pixel(50, 20), desktop) << "no bevel";
    EXPECT_EQ(image.pixel(149, 99), desktop) << "no bevel";
    EXPECT_EQ(image.pixel(100, 60), desktop);
    EXPECT_EQ(image.pixel(70, 40), qRgb(255, 0, 0)) << "the label under the panel";
    EXPECT_EQ(image.pixel(79, 49), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(80, 40), desktop);
    EXPECT_EQ(image.pixel(115, 65), qRgb(0, 255, 0)) << "the panel's own child";
    EXPECT_EQ(image.pixel(45, 35), qRgb(255, 0, 0)) << "outside the panel";
    EXPECT_EQ(image.pixel(80, 70), qRgb(0, 0, 255)) << "the window's own drawing";
    EXPECT_EQ(image.pixel(89, 79), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(90, 80), desktop);

    // The panel alone shows the same: its parent's drawing, not itself.
    const QImage alone = Grab(*panel);
    // These are panel coordinates: (20, 20) is the window's (70, 40), on the label, and (50, 40)
    // is (100, 60), on bare background.
    EXPECT_EQ(alone.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(alone.pixel(50, 40), desktop);
}

TEST(AutoPanel, SettingTransparentToItsValueDoesNotRepaint)
{
    QWidget window;
    window.resize(200, 100);
    auto *panel = new TAutoPanel(&window);
    panel->setGeometry(10, 10, 100, 50);
    window.show();
    // Handles the paints caused by show() before the filter is installed, so that they are not
    // counted.
    QCoreApplication::processEvents();
    PaintCounter counter;
    panel->installEventFilter(&counter);

    panel->SetTransparent(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);

    panel->SetTransparent(true);
    QCoreApplication::processEvents();
    // The exact number of paints is left open, since Qt may merge updates; the count is kept to
    // compare with after the repeated call.
    EXPECT_GT(counter.Paints, 0);
    const int afterChange = counter.Paints;
    panel->SetTransparent(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Paints, afterChange);
}
