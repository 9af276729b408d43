#include "reception/ReceptionMap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "cabling/DelayRoom.h"

#include "footprint/PaintCrew.h"

namespace {

unsigned Parts(unsigned threads, int rows)
{
    const unsigned wanted = threads ? threads : PaintCrew::Size();
    return std::clamp(wanted, 1u, unsigned(std::max(1, rows)));
}

// The raster's corner in pixels. A plot's frame puts metre 0 on a pixel's
// centre, half a pixel from the corner; taken back to that half pixel, a
// centre on the floor's edge (row 104 of a 12 m room at 13 px a metre from
// row 260) comes out at the edge exactly, not a rounding beyond it.
double CornerPixels(double corner, double scale)
{
    const double pixels = corner * scale, half = std::nearbyint(pixels * 2) / 2;
    return std::abs(pixels - half) <= 1e-9 * std::max(1.0, std::abs(pixels)) ? half : pixels;
}

double PixelX(const RasterFrame &f, int i)
{
    return (CornerPixels(f.X0, f.Scale) + (i + 0.5)) / f.Scale;
}

double PixelY(const RasterFrame &f, int j)
{
    return (CornerPixels(f.Y0, f.Scale) - (j + 0.5)) / f.Scale;
}

bool OnFloor(const ReceptionRoom &room, double x, double y)
{
    return x >= 0 && x <= room.Length && y >= 0 && y <= room.Width;
}

// Slack is kept as a float: rounded down, so it stays a lower bound.
float Down(double slack)
{
    const float f = float(slack);
    return double(f) > slack ? std::nextafter(f, 0.0f) : f;
}

// Blocks of pixels that an edit looks at as one before it looks at pixels.
constexpr int Block = 16;

} // namespace

RasterFrame RasterOfPlot(const PlotFrame &frame, int paintWidth, int paintHeight)
{
    RasterFrame r;
    r.Width = std::max(0, paintWidth);
    r.Height = std::max(0, paintHeight);
    r.Scale = std::max(1, frame.PixelsPerMetre);
    // Pixel i holds the metres MapX rounds to i: its centre is (i - OriginX) / ppm.
    r.X0 = (-frame.OriginX - 0.5) / r.Scale;
    r.Y0 = (frame.OriginY + 0.5) / r.Scale;
    return r;
}

void ReceptionMap::Fill(const ReceptionField &field, const RasterFrame &frame, unsigned threads)
{
    FFrame = frame;
    const std::size_t w = std::size_t(std::max(0, frame.Width)), h = std::size_t(std::max(0, frame.Height));
    FClasses.assign(w * h, MarginClass::OffFloor);
    FSlack.assign(w * h, INFINITY);
    std::atomic<std::size_t> classed{0};
    const unsigned parts = Parts(threads, frame.Height);
    PaintCrew::Run(parts, [&](unsigned part) {
        std::size_t mine = 0;
        for (int j = int(part); j < frame.Height; j += int(parts)) {
            const double y = PixelY(frame, j);
            for (int i = 0; i < frame.Width; ++i) {
                const double x = PixelX(frame, i);
                if (!OnFloor(field.Room(), x, y))
                    continue;
                double slack = 0;
                const std::size_t at = std::size_t(j) * w + std::size_t(i);
                FClasses[at] = field.ClassAt(x, y, slack);
                FSlack[at] = Down(slack);
                ++mine;
            }
        }
        classed += mine;
    });
    FClassed = classed;
    FFilled = true;
    DropDrag();
    FLastIndex = NoRadiator;
    SummariseBlocks();
}

void ReceptionMap::DropDrag()
{
    // The buffers stay for the next drag; their content is void.
    FDragged = NoRadiator;
    FSlots = 0;
}

MarginClass ReceptionMap::DraggedClass(const ReceptionField &field, std::uint32_t dragged, std::size_t at, double x,
                                       double y, double &slack)
{
    const std::size_t carriers = field.Carriers();
    std::int32_t slot = FSlot[at];
    if (slot < 0) {
        const std::int32_t next = FSlots.fetch_add(1);
        if (next >= FMostSlots)
            return field.ClassAt(x, y, slack);
        double re[MaxCarriers], im[MaxCarriers];
        if (!field.SumsWithout(x, y, dragged, re, im)) {
            // Another radiator sits here: received whatever the dragged one does.
            return field.ClassAt(x, y, slack);
        }
        float *sums = &FSums[std::size_t(next) * 2 * carriers];
        std::copy(re, re + carriers, sums);
        std::copy(im, im + carriers, sums + carriers);
        FSlot[at] = slot = next;
    }
    // The others' sums are kept as floats: each is off by at most half a
    // float's unit, which the decision must leave room for.
    double re[MaxCarriers], im[MaxCarriers];
    double error = 0;
    const float *sums = &FSums[std::size_t(slot) * 2 * carriers];
    for (std::size_t k = 0; k < carriers; ++k) {
        re[k] = sums[k];
        im[k] = sums[carriers + k];
        error = std::max(error, (std::abs(re[k]) + std::abs(im[k])) * 0x1p-23);
    }
    if (!field.AddLight(dragged, x, y, re, im)) {
        slack = INFINITY;
        return carriers ? MarginClass::High : MarginClass::NotReceived;
    }
    const MarginClass c = field.ClassOfSums(re, im, slack);
    if (!(slack > error))
        return field.ClassAt(x, y, slack);
    slack -= error;
    return c;
}

void ReceptionMap::SummariseBlocks()
{
    const RasterFrame &f = FFrame;
    FBlocksX = (f.Width + Block - 1) / Block;
    const int by = (f.Height + Block - 1) / Block;
    FBlockMin.assign(std::size_t(FBlocksX) * std::size_t(by), INFINITY);
    FBlockDebt.assign(FBlockMin.size(), 0.0);
    const std::size_t w = std::size_t(f.Width);
    for (int j = 0; j < f.Height; ++j)
        for (int i = 0; i < f.Width; ++i) {
            float &m = FBlockMin[std::size_t(j / Block) * std::size_t(FBlocksX) + std::size_t(i / Block)];
            m = std::min(m, FSlack[std::size_t(j) * w + std::size_t(i)]);
        }
}

PixelRect ReceptionMap::Update(const ReceptionField &field, const ReceptionRadiator &before,
                               const ReceptionRadiator &after, unsigned threads)
{
    return Update(field, NoRadiator, before, after, threads);
}

PixelRect ReceptionMap::Update(const ReceptionField &field, std::size_t index, const ReceptionRadiator &before,
                               const ReceptionRadiator &after, unsigned threads)
{
    // The second edit of one radiator in a row starts keeping the others'
    // light: a single edit costs nothing for it.
    const bool again = index != NoRadiator && index == FLastIndex && index < field.Room().Radiators.size();
    FLastIndex = index;
    if (!again) {
        DropDrag();
    } else if (FDragged == NoRadiator) {
        const std::size_t carriers = field.Carriers();
        FDragged = index;
        FSlot.assign(FClasses.size(), -1);
        // At most some 64 MB of sums, taken from the system only as pixels
        // use them; pixels beyond are classed afresh.
        const std::size_t slots = std::min<std::size_t>(FClasses.size(), 8000000 / std::max<std::size_t>(1, carriers));
        if (slots * 2 * carriers > FSumsSize) {
            FSumsSize = slots * 2 * carriers;
            FSums.reset(new float[FSumsSize]);
        }
        FMostSlots = std::int32_t(slots);
        FSlots = 0;
    }
    const bool keep = FDragged != NoRadiator;
    const auto dragged = std::uint32_t(FDragged);
    const RasterFrame &f = FFrame;
    const int bx = FBlocksX, by = (f.Height + Block - 1) / Block;
    const std::size_t w = std::size_t(std::max(0, f.Width));
    double highest = 0;
    for (const double mhz : field.Room().CarriersMHz)
        highest = std::max(highest, mhz);
    // How far any arrival time can have moved: |d1 - d0| is at most the
    // distance the radiator moved, so one figure serves the whole map.
    const double moved = std::hypot(after.X - before.X, after.Y - before.Y, after.Height - before.Height);
    const double turn =
        2 * std::numbers::pi * highest / 1000 * (std::abs(after.OffsetNs - before.OffsetNs) + moved / LightMetresPerNs);
    const double phase = std::isfinite(turn) ? std::min(2.0, turn) : 2.0;
    // The radiator's old and new view past the obstacles, made ready once for every pixel.
    const ReceptionRoom &room = field.Room();
    const auto viewBefore = room.Sight && before.Sends ? room.Sight->Prepare(before) : nullptr;
    const auto viewAfter = room.Sight && after.Sends ? room.Sight->Prepare(after) : nullptr;
    struct Changed {
        int Left = INT32_MAX, Top = INT32_MAX, Right = INT32_MIN, Bottom = INT32_MIN;
        std::size_t Classed = 0;
    };
    const unsigned parts = Parts(threads, by);
    std::vector<Changed> changed(parts);
    PaintCrew::Run(parts, [&](unsigned part) {
        Changed &mine = changed[part];
        for (int jb = int(part); jb < by; jb += int(parts)) {
            const int j0 = jb * Block, j1 = std::min(f.Height, j0 + Block);
            for (int ib = 0; ib < bx; ++ib) {
                const std::size_t block = std::size_t(jb) * std::size_t(bx) + std::size_t(ib);
                const int i0 = ib * Block, i1 = std::min(f.Width, i0 + Block);
                // The block's floor, from its pixels' centres.
                const double x0 = std::max(0.0, PixelX(f, i0)), x1 = std::min(field.Room().Length, PixelX(f, i1 - 1));
                const double y1 = std::min(field.Room().Width, PixelY(f, j0)), y0 = std::max(0.0, PixelY(f, j1 - 1));
                if (!(x0 <= x1 && y0 <= y1))
                    continue;
                // Neither the old nor the new light can reach any pixel's
                // slack: the block owes the bound, paid when it is next looked at.
                const double bound =
                    BoxIrradianceBound(before, x0, y0, x1, y1) + BoxIrradianceBound(after, x0, y0, x1, y1);
                if (bound < double(FBlockMin[block]) - FBlockDebt[block]) {
                    FBlockDebt[block] += bound;
                    continue;
                }
                const double debt = FBlockDebt[block];
                FBlockDebt[block] = 0;
                float lowest = INFINITY;
                for (int j = j0; j < j1; ++j) {
                    const double y = PixelY(f, j);
                    for (int i = i0; i < i1; ++i) {
                        const std::size_t at = std::size_t(j) * w + std::size_t(i);
                        if (FClasses[at] == MarginClass::OffFloor)
                            continue;
                        const double x = PixelX(f, i);
                        // How far the radiator's phasor can have moved on any
                        // carrier: |s1 e^ia - s0 e^ib| <= |s1 - s0| + min(s0, s1) min(2, |a - b|).
                        double s0 = RelativeIrradiance(before, x, y), s1 = RelativeIrradiance(after, x, y);
                        // A shadow takes a radiator's whole light away.
                        if (viewBefore && s0 > 0 && std::isfinite(s0) && !viewBefore->Sees(x, y))
                            s0 = 0;
                        if (viewAfter && s1 > 0 && std::isfinite(s1) && !viewAfter->Sees(x, y))
                            s1 = 0;
                        double change = std::abs(s1 - s0) + std::min(s0, s1) * phase;
                        if (!std::isfinite(change))
                            change = INFINITY;
                        const double slack = double(FSlack[at]) - debt;
                        if (change < slack) {
                            FSlack[at] = Down(slack - change);
                            lowest = std::min(lowest, FSlack[at]);
                            continue;
                        }
                        double fresh = 0;
                        MarginClass c;
                        if (keep) {
                            c = DraggedClass(field, dragged, at, x, y, fresh);
                        } else {
                            c = field.ClassAt(x, y, fresh);
                        }
                        FSlack[at] = Down(fresh);
                        lowest = std::min(lowest, FSlack[at]);
                        ++mine.Classed;
                        if (c == FClasses[at])
                            continue;
                        FClasses[at] = c;
                        mine.Left = std::min(mine.Left, i);
                        mine.Right = std::max(mine.Right, i + 1);
                        mine.Top = std::min(mine.Top, j);
                        mine.Bottom = std::max(mine.Bottom, j + 1);
                    }
                }
                FBlockMin[block] = lowest;
            }
        }
    });
    Changed all;
    for (const Changed &c : changed) {
        all.Left = std::min(all.Left, c.Left);
        all.Top = std::min(all.Top, c.Top);
        all.Right = std::max(all.Right, c.Right);
        all.Bottom = std::max(all.Bottom, c.Bottom);
        all.Classed += c.Classed;
    }
    FClassed = all.Classed;
    if (all.Right <= all.Left)
        return {};
    return {all.Left, all.Top, all.Right, all.Bottom};
}
