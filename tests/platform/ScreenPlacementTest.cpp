/*
 * Checks that windows stay reachable on a screen that may be smaller than they are: they are
 * centred, shrunk, or put into a scrolling frame. Tables of cases feed PlaceInArea and
 * FitHeightInArea plain rectangles and numbers, so the arithmetic is tested without a window.
 * Other tests show real widgets and let the event loop run before they measure, because the frame
 * is known only once a window shows. Several of these need a screen narrower than 1016 pixels and
 * stop at once if it is wider.
 */
#include "platform/ScreenPlacement.h"
#include "platform/ProgramStart.h"
#include "platform/ScrollingHost.h"

#include <QCloseEvent>
#include <QScrollBar>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Qt's own default maximum, so a case that uses it sets no upper limit.
constexpr int Any = QWIDGETSIZE_MAX;

// An empty minimum is QSize(-1, -1), which sets no lower limit, and an empty frame is four zero
// margins.
struct PlacementCase {
    const char *name;
    QRect area;
    QSize size;
    QMargins frame;
    QSize minimum;
    QSize maximum;
    QRect expected; // client geometry
};

// GoogleTest finds this through the type's namespace and shows the name when a case fails;
// otherwise it would print the bytes of the structure.
void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowPlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(WindowPlacement, KeepsTheFramedWindowInsideTheArea)
{
    const PlacementCase &c = GetParam();
    // For 1016 x 741 with the frame 4, 30, 4, 4 in 1920 x 1080, the framed size is 1024 x 775. Its
    // corner lies at (448, 152) after rounding down, and adding the left and top margins gives the
    // client position (452, 182).
    const QRect client = PlaceInArea(c.area, c.size, c.frame, c.minimum, c.maximum);
    EXPECT_EQ(client, c.expected);
    // The right and bottom edges are not compared, since a minimum or fixed size may reach past
    // them: 1016 x 734 in 640 x 512 starts at (0, 0) and sticks out.
    const QRect framed = client.marginsAdded(c.frame);
    // Never left of or above the area, whatever the size.
    EXPECT_GE(framed.left(), c.area.left());
    EXPECT_GE(framed.top(), c.area.top());
}

// 1280 x 1024 at scale 2 is 640 x 512; the windows are about 1016 x 741.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlacement,
    ::testing::Values(
        PlacementCase{"FitsCentred", {0, 0, 1920, 1080}, {1016, 741}, {}, {}, {Any, Any}, {452, 169, 1016, 741}},
        PlacementCase{"FitsCentredWithItsFrame",
                      {0, 0, 1920, 1080},
                      {1016, 741},
                      {4, 30, 4, 4},
                      {},
                      {Any, Any},
                      {452, 182, 1016, 741}},
        PlacementCase{"AreaBesideAPanel", {64, 32, 1856, 1048}, {1016, 741}, {}, {}, {Any, Any}, {484, 185, 1016, 741}},
        PlacementCase{"ResizableShrinksToTheArea", {0, 0, 640, 512}, {1016, 741}, {}, {}, {Any, Any}, {0, 0, 640, 512}},
        PlacementCase{"ResizableShrinksWithItsFrame",
                      {0, 0, 640, 512},
                      {1016, 741},
                      {4, 30, 4, 4},
                      {},
                      {Any, Any},
                      {4, 30, 632, 478}},
        PlacementCase{"ShrinksOnlyTheSideThatDoesNotFit",
                      {0, 0, 1280, 512},
                      {1016, 741},
                      {},
                      {},
                      {Any, Any},
                      {132, 0, 1016, 512}},
        PlacementCase{
            "NotBelowItsMinimum", {0, 0, 640, 512}, {1016, 741}, {}, {800, 600}, {Any, Any}, {0, 0, 800, 600}},
        PlacementCase{"FixedSizeStartsAtTheTopLeft",
                      {0, 0, 640, 512},
                      {1016, 734},
                      {},
                      {1016, 734},
                      {1016, 734},
                      {0, 0, 1016, 734}},
        PlacementCase{"FixedSizeBesideAPanel",
                      {64, 32, 576, 480},
                      {1016, 734},
                      {2, 20, 2, 2},
                      {1016, 734},
                      {1016, 734},
                      {66, 52, 1016, 734}},
        PlacementCase{"FixedSizeThatFitsIsCentred",
                      {0, 0, 1920, 1080},
                      {635, 268},
                      {},
                      {635, 268},
                      {635, 268},
                      {642, 406, 635, 268}}),
    [](const auto &info) { return std::string(info.param.name); });

// The offscreen screen is smaller than the suite's windows, as a scaled one is.
TEST(ShowInsideScreen, LargeWindowsStayOnTheScreen)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(area.width(), 1016) << "the test needs a screen smaller than the windows";

    // The window system gives the frame once the window shows; the placement
    // follows on the next turn of the event loop.
    QWidget resizable;
    resizable.resize(1016, 741);
    ShowInsideScreen(resizable);
    QCoreApplication::processEvents();
    // Without a frame the two rectangles are equal, and the checks of frameGeometry would say
    // nothing about the margins.
    ASSERT_FALSE(resizable.frameGeometry() == resizable.geometry()) << "the test needs a frame";
    EXPECT_TRUE(resizable.isVisible());
    EXPECT_TRUE(area.contains(resizable.frameGeometry())) << "resizable window left the screen";

    QWidget fixed;
    // Minimum and maximum become equal, so the window cannot shrink; the placement can only choose
    // where it starts.
    fixed.setFixedSize(1016, 734);
    ShowInsideScreen(fixed);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixed.size(), QSize(1016, 734)) << "a fixed size is kept";
    // Too wide: starts at the left edge; its height fits and stays inside.
    EXPECT_EQ(fixed.frameGeometry().left(), area.left());
    EXPECT_GE(fixed.frameGeometry().top(), area.top());
    EXPECT_LE(fixed.frameGeometry().bottom(), area.bottom());

    QWidget small;
    small.resize(200, 100);
    ShowInsideScreen(small);
    QCoreApplication::processEvents();
    // Halving odd sizes rounds, so a small offset is allowed, 2 in total over both axes.
    const QPoint offCentre = small.frameGeometry().center() - area.center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << "a window that fits is centred";
}

// ---------------------------------------------------------------- a dialog whose rows scroll

struct HeightCase {
    const char *name;
    QRect area;
    QMargins frame;
    int wanted;
    int least;
    int expected;
};

class DialogHeight : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(DialogHeight, ShrinksToTheAreaButNotBelowItsFixedPart)
{
    const HeightCase &c = GetParam();
    // The expected height is the area less the top and bottom margins, raised to least and then
    // capped at wanted. ScaledScreen has 384 - 17 = 367; TinyScreenKeepsLeast has 100 - 34 = 66,
    // raised to 112; LeastAboveWanted has 100, raised to 112 and capped at 80.
    EXPECT_EQ(FitHeightInArea(c.area, c.frame, c.wanted, c.least), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogHeight,
    ::testing::Values(HeightCase{"Fits", {0, 0, 1366, 768}, {4, 30, 4, 4}, 534, 112, 534},
                      HeightCase{"FitsExactly", {0, 0, 1366, 768}, {4, 30, 4, 4}, 734, 112, 734},
                      // The setup dialog at scale 2: a 768-pixel screen is 384 pixels of layout.
                      HeightCase{"ScaledScreen", {0, 0, 683, 384}, {2, 15, 2, 2}, 534, 112, 367},
                      HeightCase{"PanelTakesTop", {0, 32, 1366, 736}, {4, 30, 4, 4}, 900, 112, 702},
                      HeightCase{"NoFrameYet", {0, 0, 683, 384}, {}, 534, 112, 384},
                      HeightCase{"TinyScreenKeepsLeast", {0, 0, 320, 100}, {4, 30, 4, 4}, 534, 112, 112},
                      HeightCase{"LeastAboveWanted", {0, 0, 320, 100}, {}, 80, 112, 80}),
    [](const ::testing::TestParamInfo<HeightCase> &info) { return std::string(info.param.name); });

TEST(DialogHeight, UsesTheScreenOfTheWindow)
{
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(HeightInsideScreen(window, area.height() / 2, 10), area.height() / 2);
    // The window has not been shown, so no frame is taken off and the full height of the area
    // remains.
    EXPECT_EQ(HeightInsideScreen(window, area.height() * 2, 10), area.height());
}

} // namespace

// ---------------------------------------------------------------- a window larger than the screen

namespace {

// A window that may refuse to close, as one with unsaved changes does.
class Closable : public QWidget
{
public:
    bool refuse = false;
    int asked = 0;

protected:
    // The count lets a test tell whether the window was asked once or twice. Ignoring the event
    // keeps the window open, and close() then returns false.
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        refuse ? event->ignore() : event->accept();
    }
};

} // namespace

TEST(ScrollingHost, NeededOnlyWhenTheSmallestSizeExceedsTheArea)
{
    const QSize area(640, 400);
    // A size equal to the area still fits; one pixel more on either side alone is enough to need
    // scrolling.
    EXPECT_FALSE(ScrollingHost::Needed({640, 400}, area));
    EXPECT_FALSE(ScrollingHost::Needed({-1, -1}, area)) << "no minimum";
    EXPECT_TRUE(ScrollingHost::Needed({641, 100}, area));
    EXPECT_TRUE(ScrollingHost::Needed({100, 401}, area));
}

// A fixed window too large for the screen keeps its size inside a frame that
// fits, its far corner reachable by scrolling; closing either asks the window.
TEST(ScrollingHost, KeepsAnOversizeWindowReachableAndClosesWithIt)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(area.width(), 1016) << "the test needs a screen smaller than the windows";

    // The window lives on the stack and is declared before the host. The host must hand it back
    // rather than delete it as a child, since deleting a stack object is undefined.
    Closable window;
    window.setWindowTitle(QStringLiteral("Delay Calculator"));
    window.setFixedSize(1016, 734);
    auto host = ShowCentred(window);
    ASSERT_NE(host, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.window(), host.get());
    EXPECT_EQ(window.size(), QSize(1016, 734));
    EXPECT_EQ(host->windowTitle(), "Delay Calculator");
    EXPECT_TRUE(area.contains(host->frameGeometry())) << "the frame is on the screen";
    host->horizontalScrollBar()->setValue(host->horizontalScrollBar()->maximum());
    host->verticalScrollBar()->setValue(host->verticalScrollBar()->maximum());
    // Coordinates start at 0, so the last pixel of 1016 x 734 is (1015, 733).
    const QPoint corner = window.mapTo(host->viewport(), QPoint(1015, 733));
    EXPECT_TRUE(host->viewport()->rect().contains(corner))
        << "the far corner scrolls into view: " << corner.x() << "," << corner.y() << " in "
        << host->viewport()->width() << "x" << host->viewport()->height();
    window.setWindowTitle(QStringLiteral("changed"));
    EXPECT_EQ(host->windowTitle(), "changed");

    window.refuse = true;
    // Closing the frame asks the window inside, whose refusal must keep both visible.
    EXPECT_FALSE(host->close());
    EXPECT_EQ(window.asked, 1);
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(window.isVisible());

    window.refuse = false;
    // The request now starts at the window, which accepts it and takes the frame along without
    // receiving a second close event: the count goes from 1 to 2, not to 3.
    EXPECT_TRUE(window.close()) << "the window's own Close";
    EXPECT_FALSE(host->isVisible()) << "takes its frame with it";
    EXPECT_EQ(window.asked, 2) << "and is not asked twice";

    host.reset();
    EXPECT_EQ(window.parentWidget(), nullptr) << "given back, not deleted";

    QWidget small;
    small.resize(200, 100);
    EXPECT_EQ(ShowCentred(small), nullptr) << "a window that fits needs none";
    EXPECT_TRUE(small.isWindow());
}

// A resizable window too wide for the screen scrolls sideways only: it takes
// the frame's height, and its width never drops below its minimum.
TEST(ScrollingHost, AResizableWindowScrollsOnlyWhereItCannotShrink)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // Both sides start 300 too large. The width can shrink only to 200 beyond the area and so
    // needs the horizontal bar; the height has no minimum and shrinks to the viewport.
    window.setMinimumWidth(area.width() + 200);
    window.resize(area.width() + 300, area.height() + 300);
    auto host = ShowCentred(window);
    ASSERT_NE(host, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), area.width() + 200);
    EXPECT_EQ(window.height(), host->viewport()->height());
    EXPECT_TRUE(host->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(host->verticalScrollBar()->isVisible());
}

// A dialog larger than the screen (a small screen at a large scale factor)
// would leave its OK and Cancel below the edge; one that fits keeps the
// place the window system gives it.
struct DialogFitCase {
    const char *name;
    int extraWidth, extraHeight; // beyond the available area; negative: inside it
    bool fits;
};

class DialogFit : public ::testing::TestWithParam<DialogFitCase>
{
};

TEST_P(DialogFit, ALargeDialogIsShrunkIntoTheScreenAndOneThatFitsIsLeftAlone)
{
    const DialogFitCase &c = GetParam();
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget parent;
    parent.resize(200, 100);
    ShowInsideScreen(parent);
    QCoreApplication::processEvents();
    // Declared after its parent, so it is destroyed first and the parent does not find it among
    // the children it would delete.
    QWidget dialog(&parent, Qt::Dialog);
    const QSize wanted(area.width() + c.extraWidth, area.height() + c.extraHeight);
    dialog.resize(wanted);
    FitDialogInsideScreen(dialog);
    if (c.fits) {
        EXPECT_EQ(dialog.size(), wanted);
        // Qt sets WA_Moved when a window is given a position, and the window system then no longer
        // chooses the place. resize alone does not set it.
        EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved)) << "a dialog that fits was placed";
        return;
    }
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_LE(dialog.width(), area.width());
    EXPECT_LE(dialog.height(), area.height());
    EXPECT_TRUE(area.contains(dialog.geometry())) << "the dialog's client area left the screen";
}

// The extras are added to the available area: on one of 800 x 600, TooHigh asks for 600 x 900 and
// must come back no higher than 600.
INSTANTIATE_TEST_SUITE_P(Table, DialogFit,
                         ::testing::Values(DialogFitCase{"TooHigh", -200, 300, false},
                                           DialogFitCase{"TooWide", 300, -200, false},
                                           DialogFitCase{"TooLargeBothWays", 800, 600, false},
                                           DialogFitCase{"Fits", -300, -300, true}),
                         [](const auto &info) { return std::string(info.param.name); });
