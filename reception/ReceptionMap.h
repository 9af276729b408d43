#pragma once
// The margin-class map of a room over a raster of pixels, as a plot shows
// it: one class per pixel, taken at the pixel's centre. It keeps each
// pixel's slack (how far its level lies from the nearest class limit), so
// that after one radiator's edit only the pixels where that radiator's old
// or new light can reach the slack are classed again.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "footprint/PlotFrame.h"
#include "reception/ReceptionField.h"

// Pixel (i, j) has its centre at metres (X0 + (i + 0.5) / Scale,
// Y0 - (j + 0.5) / Scale): i to the right, j downwards, as on a plot. It is
// worked out in pixels, (X0 Scale + i + 0.5) / Scale, so that a pixel whose
// centre a plot puts on the floor's edge lies on it.
struct RasterFrame {
    int Width = 0, Height = 0; // pixels
    double X0 = 0, Y0 = 0;     // metres at the raster's top left corner
    double Scale = 1;          // pixels per metre
    friend bool operator==(const RasterFrame &, const RasterFrame &) = default;
};

// The raster of a paint box of that size under a plot frame: pixel (i, j)
// of the box is pixel (i, j) of the raster (MapX, MapY of PlotFrame.h).
RasterFrame RasterOfPlot(const PlotFrame &frame, int paintWidth, int paintHeight);

// A rectangle of pixels, [Left, Right) x [Top, Bottom); empty when either
// side is empty.
struct PixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

class ReceptionMap
{
public:
    // Classes every pixel; pixels whose centre lies outside the room's floor
    // are OffFloor. threads 0: as many as the processors the program may use.
    void Fill(const ReceptionField &field, const RasterFrame &frame, unsigned threads = 0);

    // After `field` changed from the field of the last Fill or Update in
    // radiator `changed` alone (same count, carriers, ambient and frame;
    // before and after are that radiator's record in the old and new field):
    // classes again the pixels where the change can matter. Returns the
    // smallest rectangle holding every pixel whose class changed. Anything
    // else (another frame, a radiator added or deleted): call Fill.
    PixelRect Update(const ReceptionField &field, const ReceptionRadiator &before, const ReceptionRadiator &after,
                     unsigned threads = 0);

    // The same for the radiator at index `changed`. From the second edit of
    // one radiator in a row (a drag) on, the map keeps, per pixel it classes
    // again, the sum of all the other radiators' light, so that later steps
    // add that one radiator alone; an edit of another radiator, an Update
    // without index, or Fill drops them.
    PixelRect Update(const ReceptionField &field, std::size_t changed, const ReceptionRadiator &before,
                     const ReceptionRadiator &after, unsigned threads = 0);

    const RasterFrame &Frame() const { return FFrame; }
    bool Filled() const { return FFilled; }
    // Width * Height classes, row by row from the top.
    const std::vector<MarginClass> &Classes() const { return FClasses; }
    MarginClass ClassAt(int i, int j) const { return FClasses[std::size_t(j) * std::size_t(FFrame.Width) + i]; }
    // Pixels classed afresh by the last Fill or Update.
    std::size_t Classed() const { return FClassed; }

private:
    void SummariseBlocks();
    void DropDrag();
    MarginClass DraggedClass(const ReceptionField &field, std::uint32_t dragged, std::size_t at, double x, double y,
                             double &slack);

    RasterFrame FFrame;
    bool FFilled = false;
    std::vector<MarginClass> FClasses;
    std::vector<float> FSlack; // a lower bound of each pixel's slack, less its block's debt
    // Per block of 16 x 16 pixels: the least slack of its pixels, and what
    // edits that skipped the block owe every one of them.
    int FBlocksX = 0;
    std::vector<float> FBlockMin;
    std::vector<double> FBlockDebt;
    // The others' sums of the radiator being dragged: per pixel a slot
    // (-1: none), per slot re and im of every carrier.
    static constexpr std::size_t NoRadiator = SIZE_MAX;
    std::size_t FDragged = NoRadiator;
    std::vector<std::int32_t> FSlot;
    std::unique_ptr<float[]> FSums;
    std::size_t FSumsSize = 0;
    std::size_t FLastIndex = NoRadiator; // of the last Update
    std::atomic<std::int32_t> FSlots{0};
    std::int32_t FMostSlots = 0;
    std::size_t FClassed = 0;
};
