/*
 * Checks the loader that works in the background and the cache that copies an unchanged view
 * instead of drawing it again. The loader tests attach signal spies, start a load, wait with a
 * time limit and unpack the result from the Finished signal's argument. The cache test carries one
 * cache and one view through all its steps and compares the draw count before and after, so its
 * steps depend on their order.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "floorplan/FloorPlanCache.h"
#include "floorplan/FloorPlanLoader.h"
#include "tests/floorplan/PlanFiles.h"

namespace {

// Paints a centred block half as wide and high as the picture; for 400 x 300 it covers x 100 to
// 299 and y 75 to 224. A failed save is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
QString Png(const QTemporaryDir &dir, const char *name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(w / 4, h / 4, w / 2, h / 2, Qt::darkGreen);
    const QString path = dir.filePath(QLatin1String(name));
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(FloorPlanLoader, LoadsInTheBackgroundWithProgress)
{
    QTemporaryDir dir;
    const QString path = Png(dir, "plan.png", 2000, 1500);
    FloorPlanLoader loader;
    // The spies must exist before Start, or a signal sent early would go uncounted.
    QSignalSpy progress(&loader, &FloorPlanLoader::Progress);
    QSignalSpy finished(&loader, &FloorPlanLoader::Finished);
    loader.Start(FloorPlanRequest{path});
    EXPECT_TRUE(loader.IsLoading());
    ASSERT_TRUE(loader.Wait(30'000));
    EXPECT_FALSE(loader.IsLoading());
    ASSERT_EQ(finished.count(), 1);
    const auto result = finished.front().front().value<FloorPlanLoadResult>();
    ASSERT_TRUE(result.Plan) << result.Error.toStdString();
    EXPECT_EQ(result.Plan->Bounds(), QRectF(0, 0, 2000, 1500));
    ASSERT_GE(progress.count(), 1);
    // Starting at -1 admits a first report of 0. The reports must rise strictly, so a repeated
    // percentage fails, and the last one must be 100.
    int last = -1;
    for (const auto &arguments : progress) {
        const int percent = arguments.front().toInt();
        EXPECT_GT(percent, last);
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

TEST(FloorPlanLoader, ANewLoadReplacesTheRunningOne)
{
    QTemporaryDir dir;
    // The first picture has 10,000 times as many pixels as the second, so its load is likely to be
    // still running when the second starts.
    const QString first = Png(dir, "first.png", 3000, 2000);
    const QString second = Png(dir, "second.png", 30, 20);
    FloorPlanLoader loader;
    QSignalSpy finished(&loader, &FloorPlanLoader::Finished);
    loader.Start(FloorPlanRequest{first});
    loader.Start(FloorPlanRequest{second});
    ASSERT_TRUE(loader.Wait(30'000));
    // Let anything the first load might still post arrive.
    QCoreApplication::processEvents();
    // The replaced load sends no Finished at all, not even one marked as cancelled; the bounds
    // below show that the single result is the second plan's.
    ASSERT_EQ(finished.count(), 1);
    const auto result = finished.front().front().value<FloorPlanLoadResult>();
    ASSERT_TRUE(result.Plan);
    EXPECT_EQ(result.Plan->Bounds(), QRectF(0, 0, 30, 20));
}

TEST(FloorPlanLoader, ErrorsArriveAsOneLine)
{
    QTemporaryDir dir;
    FloorPlanLoader loader;
    QSignalSpy finished(&loader, &FloorPlanLoader::Finished);
    loader.Start(FloorPlanRequest{dir.filePath(QStringLiteral("none.pdf"))});
    ASSERT_TRUE(loader.Wait(30'000));
    ASSERT_EQ(finished.count(), 1);
    const auto result = finished.front().front().value<FloorPlanLoadResult>();
    EXPECT_FALSE(result.Plan);
    EXPECT_FALSE(result.Cancelled);
    // The message names the file without its folder, and the result is not marked as cancelled,
    // which keeps a failure apart from a load that was replaced.
    EXPECT_EQ(result.Error, QStringLiteral("none.pdf: No such file or directory"));
}

TEST(FloorPlanCache, UnchangedViewIsCopiedChangedViewIsDrawn)
{
    QTemporaryDir dir;
    const auto loaded = Load(Png(dir, "plan.png", 400, 300));
    ASSERT_TRUE(loaded.Plan);
    const FloorPlan &plan = *loaded.Plan;
    FloorPlanCache cache;
    FloorPlanView view{QTransform::fromScale(0.5, 0.5), 0.35, {}};
    const QRgb background = qRgb(255, 255, 255);

    QImage first(300, 200, QImage::Format_RGB32);
    // Black differs from the background, so a pixel that Paint left alone would show up in the
    // comparison. At half size the plan covers 200 x 150 of the 300 x 200 pixels, and the rest has
    // to come from the background.
    first.fill(Qt::black);
    cache.Paint(first, &plan, view, background);
    EXPECT_EQ(cache.Draws(), 1u);
    // The same as drawing it afresh.
    QImage fresh(300, 200, QImage::Format_RGB32);
    fresh.fill(background);
    {
        QPainter painter(&fresh);
        plan.Draw(painter, view);
    }
    EXPECT_EQ(first, fresh);

    QImage again(300, 200, QImage::Format_RGB32);
    again.fill(Qt::black);
    cache.Paint(again, &plan, view, background);
    EXPECT_EQ(cache.Draws(), 1u) << "an unchanged view is a copy";
    EXPECT_EQ(again, fresh);

    // The unary plus turns the lambdas into plain function pointers, giving the list one element
    // type. The changes add up on the same view, and each one has to cause exactly one new
    // drawing.
    for (auto change :
         {+[](FloorPlanView &v) { v.Opacity = 0.8; }, +[](FloorPlanView &v) { v.PlanToDevice.translate(10, 0); },
          +[](FloorPlanView &v) { v.Layers = {QStringLiteral("Walls")}; }}) {
        const auto before = cache.Draws();
        change(view);
        cache.Paint(again, &plan, view, background);
        EXPECT_EQ(cache.Draws(), before + 1);
    }
    const auto before = cache.Draws();
    cache.Paint(again, &plan, view, qRgb(240, 240, 240));
    EXPECT_EQ(cache.Draws(), before + 1) << "another background";
    QImage larger(301, 200, QImage::Format_RGB32);
    cache.Paint(larger, &plan, view, background);
    EXPECT_EQ(cache.Draws(), before + 2) << "another size";

    // Another plan, even with the same view, is drawn.
    const auto other = Load(Png(dir, "other.png", 400, 300));
    ASSERT_TRUE(other.Plan);
    cache.Paint(larger, other.Plan.get(), view, background);
    EXPECT_EQ(cache.Draws(), before + 3);

    // No plan: the background only.
    cache.Paint(larger, nullptr, view, background);
    // The view by now maps plan x to 0.5 * (x + 10), so this pixel is plan point (290, 200),
    // inside the green block: a leftover of the previous plan would show here.
    EXPECT_EQ(larger.pixel(150, 100), background);
}

} // namespace
