#pragma once
// How much of a room's floor the radiators cover, computed from the footprint
// geometry rather than from drawn pixels. Each footprint is the section of its
// radiator's spheroid by the receiver plane; the column equation gives, for
// any X, the span of Y it covers. The union of those spans over a column,
// integrated over X, is the covered area. Plain C++: no drawing here.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cabling/FigureFloor.h"
#include "footprint/TRadiatorInfo.h"

struct RoomCoverage {
    double CoveredArea = 0; // m² of the room's floor inside at least one footprint
    double RoomArea = 0;    // m², RoomLength x RoomWidth (0 for a room without area)
    double Percent = 0;     // CoveredArea / RoomArea in percent, 0 for a room without area
    // A room whose length times width overflows (RoomLength=1e308): no figure at all.
    bool AreaTooLarge = false;
};

// A stretch of Y, in metres, covered in one column.
struct CoveredSpan {
    double Lo;
    double Hi;
};

// The footprints of a room's radiators, prepared for sweeping the room's floor
// column by column in increasing X. Radiators that draw no outline (a type
// without a model, a value that is not finite) and footprints that miss the
// room are left out.
class CoverageSweep
{
public:
    CoverageSweep(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth);

    // The covered spans of the room's column at x, clipped to 0..RoomWidth,
    // sorted and disjoint. Calls must come with x not decreasing; Restart()
    // begins a new sweep.
    const std::vector<CoveredSpan> &CoveredAt(double x);
    void Restart();

    // Sum of the spans' lengths at x (same ordering rule as CoveredAt).
    double CoveredLengthAt(double x);

    // X range over which any footprint touches the room; empty when First > Last.
    double First() const { return FFirst; }
    double Last() const { return FLast; }
    std::size_t Footprints() const { return FEllipses.size(); }

    // The area of the smallest footprint that matters at the given tolerance,
    // in metres along X: the integration needs a few columns across each.
    double NarrowestExtent(double areaTolerance) const;

    // The area of one radiator's whole footprint (inside the room or not), in
    // m²; 0 when it draws none. Exact: the section is an ellipse.
    static double FootprintArea(const TRadiatorInfo &radiator, int channels);

    struct Ellipse {
        double PosX, PosY;
        double InvQA;        // 1 / QA
        double QB0, QB1;     // QB = QB0 + QB1 * dx
        double D0, D1, D2;   // D = D0 + D1 * dx + D2 * dx², negative D2
        double XStart, XEnd; // plot X where D >= 0
        double Area;         // m², the whole footprint
    };

    // One radiator's footprint (inside the room or not); none for a radiator
    // that draws no outline.
    static std::optional<Ellipse> MakeEllipse(const TRadiatorInfo &radiator, int channels);

    // Whether a footprint touches a room of that size.
    static bool Reaches(const Ellipse &footprint, double roomLength, double roomWidth);

    // A sweep over footprints already known to reach the room.
    CoverageSweep(std::vector<Ellipse> reaching, double roomLength, double roomWidth);

private:
    struct Active {
        double Lo, Hi;
        std::size_t Index;
    };

    std::vector<Ellipse> FEllipses; // by XStart
    double FRoomWidth;
    double FFirst, FLast;
    std::size_t FNext = 0;       // next ellipse to enter the sweep
    std::vector<Active> FActive; // kept sorted by Lo of the last column
    std::vector<CoveredSpan> FSpans;
    double FLastX;
};

// The coverage of a room that changes a few radiators at a time, as the room
// window shows it. Each figure equals, to the last bit, what ComputeCoverage
// gives for the room as it is then: the columns of the integration are kept,
// and after an edit of a few radiators (same count, size and channels) only
// the columns that their old or new footprints reach are measured again, as
// long as the integration asks for the same columns as before.
class CoverageTally
{
public:
    RoomCoverage Figure(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth);

    // Columns measured afresh by the last Figure that changed the figure.
    std::size_t MeasuredColumns() const { return FMeasured; }

private:
    struct Kept {
        TRadiatorInfo Record;
        std::optional<CoverageSweep::Ellipse> Footprint;
        bool Reaches = false;
    };
    struct Strip {
        double Lo, Hi;
    };

    void Keep(std::size_t index, const TRadiatorInfo &radiator);
    RoomCoverage Integrate(const std::vector<Strip> *changed);

    std::vector<Kept> FKept;
    bool FValid = false;
    int FChannels = 0;
    double FLength = 0, FWidth = 0;
    // The last integration's X range and first column count, and the covered
    // length of every column it asked for, in the order it asked.
    double FX0 = 0, FX1 = 0;
    long FStartColumns = 0;
    std::vector<double> FColumns;
    RoomCoverage FResult;
    std::size_t FMeasured = 0;
};

// The room's covered share, to 0.01 percentage points: the union of the
// footprints' spans is integrated over X with the column count doubled until
// two successive doublings agree well within that accuracy.
RoomCoverage ComputeCoverage(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth);

// The same over a floor that is not the plain rectangle: RoomArea is the
// floor polygon's area, and a point counts where it lies on that floor and a
// radiator whose footprint holds it lights it. Along each column the lit
// stretches of each footprint are found by sampling every 5 cm and bisecting
// each change to a micrometre, so a shadow narrower than that can slip by.
// A plain floor gives exactly the figure above.
RoomCoverage ComputeCoverage(const TRadiatorList &radiators, int channels, double roomLength, double roomWidth,
                             const FigureFloor &floor);

// "Covered: 87.34 % of 1200.00 m²": two decimals, '.' whatever the locale;
// "Covered: cannot be computed, the room's area is too large" for AreaTooLarge.
std::string CoverageText(const RoomCoverage &coverage);
