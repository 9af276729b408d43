#pragma once
// Reading a floor plan file into a FloorPlan, on the calling thread (the
// FloorPlanLoader runs it on a thread of its own). The format is told by
// the content: PNG, JPEG, BMP and TIFF through QImageReader, SVG through
// QtSvg, one PDF page through QtPdf, ASCII DXF through dxflib.
//
// Outside data is held to limits so that no file crashes, hangs or takes
// more than 512 MB: only regular files are opened (a FIFO never blocks),
// pictures are sized before they are decoded (the decoder's own buffers
// counted) and kept at a bounded number of pixels, a PDF page renders in a
// process of its own that a cancel or a time limit ends, SVG drawing work
// is counted with its repeats, and DXF objects and path elements are counted.

#include "floorplan/DxfReader.h"
#include "floorplan/FloorPlan.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QPdfDocument;

struct FloorPlanRequest {
    QString FileName;
    int Page = 1; // PDF page, from 1
    // The PDF page's resolution at most; 0: as many pixels as MaxPlanPixels
    // allows, so that the plot can enlarge a small page and keep it sharp.
    double PdfDotsPerInch = 0;
};

struct FloorPlanLimits {
    std::int64_t MaxFileBytes = std::int64_t(256) << 20;
    std::int64_t MaxDxfFileBytes = std::int64_t(128) << 20;
    // Pictures larger than this are refused before decoding: decoding alone
    // would take tens of seconds.
    std::int64_t MaxSourcePixels = 400'000'000;
    // Pictures are reduced on reading to at most this many pixels (48 MB).
    std::int64_t MaxPlanPixels = 12'000'000;
    DxfLimits Dxf;
    // Elements, path points and characters an SVG plan draws, every <use>
    // expanded: a paint of the plan stays within a second or so.
    std::int64_t MaxSvgDrawingWork = 3'000'000;
    std::chrono::milliseconds PdfRenderTimeout{60'000};
    // Memory the PDF page's renderer may take beyond what its process
    // starts with (a copy of the program's).
    std::int64_t MaxPdfRenderBytes = std::int64_t(512) << 20;
};

// What a load may be told while it runs, and what it reports. Progress is
// called on the loading thread with 0..100.
struct LoadControl {
    std::atomic<bool> Cancelled{false};
    std::function<void(int)> Progress;
    // Renders a PDF page (QPdfDocument::render unless a test puts another
    // in): runs in a process of its own, forked for the page, that is ended
    // when the load stops waiting for it.
    std::function<QImage(QPdfDocument &, int page, QSize size)> RenderPdfPage;
};

struct FloorPlanLoadResult {
    std::shared_ptr<const FloorPlan> Plan; // null on failure
    QString Error;                         // one line naming the file, e.g. "plan.txt is not a floor plan."
    bool Cancelled = false;
};

FloorPlanLoadResult LoadFloorPlan(const FloorPlanRequest &request, LoadControl &control,
                                  const FloorPlanLimits &limits = {});
