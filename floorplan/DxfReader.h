#pragma once
// Reads an ASCII DXF drawing with dxflib into a DxfDrawing.
//
// dxflib trusts its input: a line longer than it expects makes its stream
// reader loop for ever, a vertex count sizes an array that is then filled
// (a huge count takes all memory; a bulge before the first vertex writes
// before the array). So the bytes pass through a filter first that hands
// dxflib only the objects it reads well (header units and scales, layers,
// blocks, lines, polylines, arcs, circles, texts and inserts), only the
// group codes each needs, lines cut to what dxflib holds, and vertex counts
// equal to the vertices that follow. Linetypes, hatches, solids, traces,
// splines, ellipses, leaders and dimensions are read here from their
// groups, in their place among dxflib's objects. The filter also stops at
// the entity limit and when the load is cancelled.

#include "floorplan/DxfDrawing.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

struct DxfLimits {
    // Objects handed to dxflib (entities, vertices, layers, blocks).
    std::size_t MaxEntities = 1'000'000;
    // Path elements (a line is two, a circle thirteen) and texts, kept while
    // reading and again once blocks are expanded: bounds the memory.
    std::size_t MaxElements = 3'000'000;
    // Blocks inside blocks deeper than this are left out.
    int MaxBlockDepth = 16;
    // From this size on, two threads read the entities, each half of them.
    std::size_t SplitFromBytes = std::size_t(2) << 20;
};

struct DxfReadResult {
    std::unique_ptr<DxfDrawing> Drawing; // null when the bytes hold no drawing
    QString Error;                       // why not, one line without the file's name
    QString Note;                        // what was left out, if anything
    bool Cancelled = false;
};

// progress gets the share of the bytes read, 0..1; cancel, when set, is
// checked between objects and between block copies.
DxfReadResult ReadDxf(const QByteArray &bytes, const DxfLimits &limits, const std::atomic<bool> *cancel = nullptr,
                      const std::function<void(double)> &progress = {});

// Whether the bytes start as a binary DXF does, which dxflib cannot read.
bool LooksLikeBinaryDxf(const QByteArray &head);

// Whether the bytes start as an ASCII DXF does: a group code 0 and SECTION,
// or a group code 999 comment first.
bool LooksLikeDxf(const QByteArray &head);
