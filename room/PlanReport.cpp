/*
 * Lays out a room as a landscape PDF in memory and, on request, writes it to a file.
 * RenderPlanReport counts the pages first, since page 1 already prints the total, then measures
 * the legend, fits the plot into the space left, and draws the plan, the reception page, the
 * radiator schedule, the bill and the seat tables in that order. Layout is done in points, and
 * Sheet scales it to device units and records the printed text. Legend and SeatPages run once to
 * measure and once to draw, so both runs must take the same steps. A radiator's place in the
 * room's list gives its number, its colour and its cabling row.
 */
#include "room/PlanReport.h"

#include "platform/FileAccess.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "footprint/Coverage.h"
#include "footprint/PlotDrawing.h"
#include "footprint/PlotVector.h"
#include "footprint/RadiatorColors.h"
#include "platform/TColor.h"
#include "room/BillOfMaterials.h"
#include "room/CablingInput.h"
#include "room/CablingSchedule.h"
#include "room/DelayHatch.h"
#include "room/ReceptionLayer.h"
#include "room/ReceptionReport.h"
#include "room/TransmitterSymbol.h"
#include "room/VenueLayer.h"
#include "room/VenueLayerShadows.h"

namespace {

// Point sizes; nothing printed is smaller than MinimumTextSize.
constexpr double MinimumTextSize = 7;
constexpr double HeadingSize = 10;
constexpr double ProjectSize = 11;
constexpr double ValueSize = 9;
constexpr double BodySize = 8;
constexpr double LegendSize = 7.5;
constexpr double CaptionSize = 7;
constexpr double PlotLabelSize = 7.5;
constexpr double NumberSize = 7.5;

constexpr double Resolution = 1200; // PDF device units per inch
// 1200 / 72 gives 16.67 device units per point, so a 9.6 point table row is 160 units high.
constexpr double DevicePerPoint = Resolution / 72;
// One millimetre is about 2.835 points, so the 10 mm page margin comes to 28.3 points.
constexpr double Millimetre = 72 / 25.4; // points

// Numbers from the project file as printed: whole up to far beyond any room
// (fixed point below 10^9), a short exponent form beyond, '.' always.
QString Fixed(double value, int decimals)
{
    // An infinity or a NaN prints as a dash, so a broken number does not reach a table as a word.
    if (!std::isfinite(value))
        return QStringLiteral("-");
    if (std::fabs(value) < 1e9)
        return QString::number(value, 'f', decimals);
    // Six significant digits keep the cell short: 1234567890 prints as 1.23457e+09.
    return QString::number(value, 'g', 6);
}

QString Degrees(double radians)
{
    // An angle of pi / 4 comes out as 45.0; a non-finite one gets the dash from Fixed.
    return Fixed(radians * 180 / std::numbers::pi, 1);
}

// The suite's window face at a printed size. The room window's own MS Sans
// Serif has bitmaps only, which a PDF can neither scale nor search, so the
// report takes Tahoma, the outline face of the setup dialog and beamspot.
QFont ReportFont(double points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    // The limit is applied here, so a caller that asks for less still gets 7 points.
    font.setPointSizeF(std::max(points, MinimumTextSize));
    font.setBold(bold);
    return font;
}

// Everything drawn on a page goes through here: positions in points from the
// page's top left, drawn in device units, every text recorded.
class Sheet
{
public:
    // Keeps references, so the writer and the painter must outlive the sheet. texts may be null,
    // and then nothing is recorded.
    Sheet(QPdfWriter &writer, QPainter &painter, std::vector<PlanReportText> *texts)
        : FWriter(writer), FPainter(painter), FTexts(texts)
    {
    }

    QPainter &Painter() { return FPainter; }
    QPdfWriter &Writer() { return FWriter; }
    int Page() const { return FPage; }
    void NewPage()
    {
        // The writer's page and FPage must move together, because headings print Page() and each
        // recorded text carries it. Calling newPage on the writer directly would leave both a page
        // behind.
        FWriter.newPage();
        ++FPage;
    }

    // These overloads lead from points to device units; Width, Height and LineSpacing lead back,
    // so callers can do their layout arithmetic in points alone.
    static double D(double points) { return points * DevicePerPoint; }
    static QPointF D(const QPointF &p) { return p * DevicePerPoint; }
    static QRectF D(const QRectF &r) { return QRectF(D(r.topLeft()), D(r.bottomRight())); }

    double Width(const QString &text, const QFont &font) const
    {
        // The metrics are taken for the PDF writer and not for a screen, so a measured width
        // matches what the painter draws at this resolution.
        return QFontMetricsF(font, &FWriter).horizontalAdvance(text) / DevicePerPoint;
    }
    double Height(const QFont &font) const { return QFontMetricsF(font, &FWriter).height() / DevicePerPoint; }
    double LineSpacing(const QFont &font) const { return QFontMetricsF(font, &FWriter).lineSpacing() / DevicePerPoint; }

    // One line of text in a box, cut with an ellipsis only where it cannot
    // fit (free text of the title block, never a number).
    // fitted: the caller cut the text to the box already (Elided), and added
    // what must not be cut off.
    void Text(const QRectF &box, const QString &text, const QFont &font, Qt::Alignment align = Qt::AlignLeft,
              const QColor &colour = Qt::black, bool fitted = false)
    {
        const QFontMetricsF fm(font, &FWriter);
        const QString shown = fitted ? text : Elided(text, font, box.width());
        const double w = fm.horizontalAdvance(shown);
        double x = D(box.left());
        if (align & Qt::AlignRight)
            x = D(box.right()) - w;
        else if (align & Qt::AlignHCenter)
            x = D(box.center().x()) - w / 2;
        // drawText wants the baseline: the line is centred in the box by its height, then lowered
        // by the ascent. In a box lower than the line the text stands out equally above and below
        // instead of being clipped.
        const double y = D(box.top()) + (D(box.height()) - fm.height()) / 2 + fm.ascent();
        FPainter.setFont(font);
        FPainter.setPen(colour);
        FPainter.drawText(QPointF(x, y), shown);
        // The record keeps the text as printed, with any ellipsis, and the box in points it was
        // given, not the tight extent of the glyphs.
        Record(box, shown, font);
    }

    // The text as it fits into width points, cut with an ellipsis where it
    // does not. Text far longer than any line is cut before it is measured:
    // the advance of a million glyphs overflows the font engine's sums.
    QString Elided(const QString &text, const QFont &font, double width) const
    {
        constexpr qsizetype Longest = 1000;
        const QFontMetricsF fm(font, &FWriter);
        QString shown = text;
        if (shown.size() > Longest) {
            shown.truncate(Longest);
            // A character beyond the 16-bit range takes two code units. A cut between them would
            // leave half a character, so its first half goes too.
            if (shown.back().isHighSurrogate())
                shown.chop(1);
            // Marks the cut even if the shortened text should fit; elidedText below may then cut
            // it further.
            shown += QChar(0x2026);
        } else if (fm.horizontalAdvance(shown) <= D(width) + 0.5) {
            // Half a device dot of slack for the sums that made the box.
            return shown;
        }
        return fm.elidedText(shown, Qt::ElideRight, D(width));
    }

    // Words wrapped into lines no wider than width.
    QStringList Wrap(const QString &text, const QFont &font, double width) const
    {
        QStringList lines;
        QString line;
        // Runs of spaces count as one, and empty text gives no lines at all, so a paragraph of it
        // takes no height.
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            // A word wider than the column is not split: it gets a line of its own, which Text
            // then cuts with an ellipsis. The test for an empty line keeps such a word from
            // pushing out a blank line first.
            if (!line.isEmpty() && Width(longer, font) > width) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        if (!line.isEmpty())
            lines << line;
        return lines;
    }

    // A wrapped paragraph from top; returns the height it took.
    double Paragraph(double left, double top, double width, const QString &text, const QFont &font,
                     const QColor &colour = Qt::black)
    {
        // Each line box is one line spacing high, so the height returned is the number of wrapped
        // lines times that spacing. Legend relies on this when it measures without drawing.
        const double line = LineSpacing(font);
        double y = top;
        for (const QString &l : Wrap(text, font, width)) {
            Text(QRectF(left, y, width, line), l, font, Qt::AlignLeft, colour);
            y += line;
        }
        return y - top;
    }

    // Also called directly for labels the plot code draws itself, whose boxes are first converted
    // from device units to points. Recording does not change what is printed.
    void Record(const QRectF &box, const QString &text, const QFont &font)
    {
        if (FTexts)
            FTexts->push_back({FPage, box, text, font});
    }

    void Line(const QPointF &a, const QPointF &b, double width, const QColor &colour = Qt::black)
    {
        // The pen's width is given in points too, so 0.6 becomes 10 device units.
        FPainter.setPen(QPen(colour, D(width)));
        FPainter.drawLine(D(a), D(b));
    }

private:
    QPdfWriter &FWriter;
    QPainter &FPainter;
    std::vector<PlanReportText> *FTexts;
    // Starts at 1 because the PDF writer opens with its first page in place; NewPage is for the
    // pages after it.
    int FPage = 1;
};

// The heading and alignment of one table column. A line break splits Head over two lines, and the
// one flag aligns both the heading and the cells below it.
struct Column {
    QString Head; // two lines, as Setup heads its columns
    bool Right;   // numbers align right
};

// Setup's columns, then, for a cabled room, the cabling's.
const std::vector<Column> &ScheduleColumns(bool cabled)
{
    // Built once and shared. The order must match Cells and ReferenceCells, which are paired with
    // the columns by index alone.
    static const std::vector<Column> plain{
        {QStringLiteral("No.\n"), true},
        {QStringLiteral("Radiator Model\n"), false},
        {QStringLiteral("Height\n[m]"), true},
        {QStringLiteral("X Position\n[m]"), true},
        {QStringLiteral("Y Position\n[m]"), true},
        {QStringLiteral("Vertical angle\n[degrees]"), true},
        {QStringLiteral("Horizontal angle\n[degrees]"), true},
    };
    // Starts as a copy of plain, which is declared first and so is already built when this runs.
    // The first seven columns therefore stay alike in both tables.
    static const std::vector<Column> withCabling = [] {
        std::vector<Column> columns = plain;
        columns.push_back({QStringLiteral("Cable\n[m]"), true});
        columns.push_back({QStringLiteral("Cable length\n"), false});
        columns.push_back({QStringLiteral("Switch\nsetting"), true});
        // The column of the row's note has no heading; the lone line break gives two empty lines,
        // which TableHead skips.
        columns.push_back({QStringLiteral("\n"), false});
        return columns;
    }();
    return cabled ? withCabling : plain;
}

// The widest a cell of each column can be whatever the room: the numbers'
// columns hold "-99999.99" whole.
std::vector<QString> ReferenceCells(bool cabled)
{
    const QString number = QStringLiteral("-99999.99");
    // The number and the model have no reference text, so their columns follow the heading and the
    // actual cells.
    std::vector<QString> cells{QString(), QString(), number, number, number, number, number};
    if (cabled) {
        cells.push_back(number);
        cells.push_back(QStringLiteral("estimated"));
        cells.push_back(QStringLiteral("99999"));
        cells.push_back(QStringLiteral("(beyond the switch)"));
    }
    return cells;
}

// The texts of one schedule row in column order. With null cabling the last four cells are absent,
// not empty, and TableRow draws just the cells it is given.
std::vector<QString> Cells(const PlanReportRow &row, const CablingScheduleRow *cabling)
{
    std::vector<QString> cells{
        QString::number(row.Number), row.Model, row.Height, row.X, row.Y, row.Vertical, row.Horizontal};
    if (cabling) {
        cells.push_back(cabling->Cable);
        cells.push_back(cabling->Source);
        cells.push_back(cabling->Switch);
        cells.push_back(cabling->Note);
    }
    return cells;
}

constexpr double CellPad = 5;    // points either side of a cell's text
constexpr double SwatchSize = 6; // the colour square before a row's number

// Widths of the schedule's columns: each as wide as its widest text (and at
// least its reference), the page's spare width shared out; only the model's
// column gives way when the page is too narrow.
std::vector<double> ColumnWidths(const Sheet &sheet, const std::vector<Column> &columns,
                                 const std::vector<std::vector<QString>> &table, double width)
{
    const QFont body = ReportFont(BodySize, false);
    const QFont head = ReportFont(CaptionSize + 0.5, true);
    std::vector<double> widths(columns.size(), 0.0);
    // More than seven columns means the cabled layout, as the plain one has exactly seven. A
    // column added to the plain layout would have to change this test.
    const std::vector<QString> reference = ReferenceCells(columns.size() > 7);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        for (const QString &line : columns[c].Head.split(u'\n'))
            widths[c] = std::max(widths[c], sheet.Width(line, head));
        if (c < reference.size() && !reference[c].isEmpty())
            widths[c] = std::max(widths[c], sheet.Width(reference[c], body));
    }
    // Texts repeat a lot (the same model, the same heights): each measured once.
    QHash<QString, double> measured;
    // Every row of the schedule counts, not those of one page, so the columns keep their widths
    // from page to page.
    for (const std::vector<QString> &cells : table) {
        for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
            auto found = measured.constFind(cells[c]);
            if (found == measured.constEnd())
                found = measured.insert(cells[c], sheet.Width(cells[c], body));
            widths[c] = std::max(widths[c], *found);
        }
    }
    // Room for the colour square and its gap; TableRow moves the number's text by the same 9
    // points.
    widths[0] += SwatchSize + 3;
    double total = 0;
    for (double &w : widths) {
        w += 2 * CellPad;
        total += w;
    }
    if (total < width) {
        // Some air between the columns, the number's kept beside its swatch.
        const double spare = (width - total) / double(widths.size() - 1);
        // Seven columns that need 500 points on a 785 point line leave 285 / 6 = 47.5 each, which
        // the limit cuts to 24. A narrow table thus stays at the left instead of being stretched
        // across the page.
        for (std::size_t c = 1; c < widths.size(); ++c)
            widths[c] += std::min(spare, 24.0);
    } else {
        // A table 40 points too wide takes them from a 150 point model column and leaves 110. The
        // column does not shrink below 60 points, and a model name that no longer fits is cut by
        // Text.
        widths[1] = std::max(60.0, widths[1] - (total - width));
    }
    return widths;
}

// The heading of a schedule page; returns where the table begins.
// title: the heading's words, then the project's name, which alone is cut
// where the line is too short and, when typed, stands apart.
double ScheduleHeading(Sheet &sheet, const PlanReportGeometry &g, const QString &title, const QString &name, bool typed,
                       const QString &right, int pages)
{
    const double left = g.Margin, top = g.Margin, width = g.Page.width() - 2 * g.Margin;
    const QFont heading = ReportFont(HeadingSize, true);
    const QFont small = ReportFont(BodySize, false);
    const double h = sheet.Height(heading);
    // Reads the sheet's current page, so NewPage has to come before the heading.
    const QString page = QStringLiteral("%1 \u00b7 Page %2 of %3").arg(right).arg(sheet.Page()).arg(pages);
    const double pageWidth = sheet.Width(page, small);
    // The page count is measured first and keeps its full width; 12 points separate it from the
    // title.
    const double titleWidth = width - pageWidth - 12;
    // The name gets what the fixed words leave, down to nothing. It is isolated after this cut,
    // because cutting the joined string could remove the closing isolate.
    const QString fitted = sheet.Elided(name, heading, std::max(0.0, titleWidth - sheet.Width(title, heading)));
    sheet.Text(QRectF(left, top, titleWidth, h), title + (typed ? IsolatedField(fitted) : fitted), heading,
               Qt::AlignLeft, Qt::black, true);
    sheet.Text(QRectF(left + width - pageWidth, top, pageWidth, h), page, small, Qt::AlignRight);
    sheet.Line(QPointF(left, top + h + 3), QPointF(left + width, top + h + 3), 0.6);
    // The same height whatever the text, which lets SeatPages count its pages without drawing a
    // heading.
    return top + g.HeadingHeight;
}

// Prints the headings from the top down: the first line sits 2 points below top, the second one
// line spacing further, so one-line headings stand level with the upper line of the others. The
// caller leaves TableHeadHeight for both lines and the rule under them.
void TableHead(Sheet &sheet, double top, double left, const std::vector<Column> &columns,
               const std::vector<double> &widths)
{
    const QFont head = ReportFont(CaptionSize + 0.5, true);
    const double line = sheet.LineSpacing(head);
    double x = left;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const QStringList lines = columns[c].Head.split(u'\n');
        for (int k = 0; k < lines.size(); ++k) {
            if (lines[k].isEmpty())
                continue;
            const QRectF box(x + CellPad, top + 2 + k * line, widths[c] - 2 * CellPad, line);
            sheet.Text(box, lines[k], head, columns[c].Right ? Qt::AlignRight : Qt::AlignLeft);
        }
        x += widths[c];
    }
}

// Prints one schedule row of height pitch. number just chooses the colour; the printed number is
// cells[0], so both must come from the same radiator.
void TableRow(Sheet &sheet, double top, double left, const std::vector<Column> &columns,
              const std::vector<double> &widths, double pitch, int number, const std::vector<QString> &cells,
              bool shaded)
{
    const QFont body = ReportFont(BodySize, false);
    double total = 0;
    for (double w : widths)
        total += w;
    QPainter &p = sheet.Painter();
    if (shaded)
        p.fillRect(Sheet::D(QRectF(left, top, total, pitch)), QColor(0xF0, 0xF0, 0xF0));
    double x = left;
    // Stops at the shorter of cells and widths, so a row without cabling cells leaves the last
    // columns blank instead of reading past its end.
    for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        double textLeft = x + CellPad;
        if (c == 0) {
            // The colour of the radiator's outline and marker on the plot.
            const QRectF swatch(textLeft, top + (pitch - SwatchSize) / 2, SwatchSize, SwatchSize);
            p.setPen(QPen(QColor(0x60, 0x60, 0x60), Sheet::D(0.3)));
            p.setBrush(ToQColor(RadiatorColor(number)));
            p.drawRect(Sheet::D(swatch));
            // Moves the left edge of the text box alone. The right edge stays, so the
            // right-aligned numbers still line up.
            textLeft += SwatchSize + 3;
        }
        const QRectF box(textLeft, top, x + widths[c] - CellPad - textLeft, pitch);
        sheet.Text(box, cells[c], body, columns[c].Right ? Qt::AlignRight : Qt::AlignLeft);
        x += widths[c];
    }
}

// The bill takes a row's pitch for the gap, its title and its heads, then
// one per line.
constexpr std::size_t BillExtraRows = 3;

bool BillFitsLastPage(std::size_t radiators, std::size_t billLines, const PlanReportGeometry &g)
{
    // At least one, because the remainder below divides by it.
    const auto per = std::size_t(std::max(1, g.RowsPerPage));
    // Rows on the last schedule page, from 1 to per: with 51 rows a page, 60 radiators leave 59 %
    // 51 + 1 = 9, and 51 radiators leave a full 51, not 0. No radiators count as a full page, so
    // the answer is then no.
    const std::size_t last = radiators == 0 ? per : (radiators - 1) % per + 1;
    // Nine rows and a bill of 6 lines need 9 + 6 + 3 = 18 of 51 rows and fit; after a full page no
    // bill does. Counting and drawing both ask here, which keeps the printed total in step with
    // the pages.
    return last + billLines + BillExtraRows <= per;
}

// The bill's title, its heads and its lines from top.
void BillSection(Sheet &sheet, double top, double left, double pitch, const std::vector<BillLine> &lines)
{
    const QFont title = ReportFont(BodySize + 1, true);
    const QFont head = ReportFont(CaptionSize + 0.5, true);
    const QFont body = ReportFont(BodySize, false);
    // The columns start at the width of their headings and grow with the texts, so the bill is as
    // wide as its content and not as the page.
    double itemWidth = sheet.Width(QStringLiteral("Item"), head);
    double quantityWidth = sheet.Width(QStringLiteral("Quantity"), head);
    for (const BillLine &line : lines) {
        itemWidth = std::max(itemWidth, sheet.Width(line.Item, body));
        quantityWidth = std::max(quantityWidth, sheet.Width(line.Quantity, body));
    }
    itemWidth += 2 * CellPad;
    quantityWidth += 2 * CellPad + 12;
    const double unitWidth = sheet.Width(QStringLiteral("pcs"), body) + 2 * CellPad + 12;
    const double total = itemWidth + quantityWidth + unitWidth;
    sheet.Text(QRectF(left, top, total, pitch), QStringLiteral("Bill of materials"), title);
    // The title takes one row and the heads take the next. With the gap the caller leaves under
    // the schedule, these are the three rows of BillExtraRows.
    top += pitch;
    sheet.Text(QRectF(left + CellPad, top, itemWidth - 2 * CellPad, pitch), QStringLiteral("Item"), head);
    sheet.Text(QRectF(left + itemWidth + CellPad, top, quantityWidth - 2 * CellPad, pitch), QStringLiteral("Quantity"),
               head, Qt::AlignRight);
    sheet.Text(QRectF(left + itemWidth + quantityWidth + CellPad, top, unitWidth - 2 * CellPad, pitch),
               QStringLiteral("Unit"), head);
    top += pitch;
    sheet.Line(QPointF(left, top - 1), QPointF(left + total, top - 1), 0.6);
    for (std::size_t k = 0; k < lines.size(); ++k, top += pitch) {
        if (k % 2 == 1)
            sheet.Painter().fillRect(Sheet::D(QRectF(left, top, total, pitch)), QColor(0xF0, 0xF0, 0xF0));
        sheet.Text(QRectF(left + CellPad, top, itemWidth - 2 * CellPad, pitch), lines[k].Item, body);
        sheet.Text(QRectF(left + itemWidth + CellPad, top, quantityWidth - 2 * CellPad, pitch), lines[k].Quantity, body,
                   Qt::AlignRight);
        sheet.Text(QRectF(left + itemWidth + quantityWidth + CellPad, top, unitWidth - 2 * CellPad, pitch),
                   lines[k].Unit, body);
    }
}

// A cell of the title block: a small caption over its value.
// A typed field shows without control characters and with its own direction.
void TitleCell(Sheet &sheet, const QRectF &cell, const QString &caption, const QString &value, double valueSize,
               bool bold, bool typed, const QColor &colour = Qt::black)
{
    QPainter &p = sheet.Painter();
    p.setPen(QPen(Qt::black, Sheet::D(0.5)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Sheet::D(cell));
    const QFont captionFont = ReportFont(CaptionSize, false);
    const double pad = 3;
    const double ch = sheet.Height(captionFont);
    sheet.Text(QRectF(cell.left() + pad, cell.top() + 1.5, cell.width() - 2 * pad, ch), caption, captionFont,
               Qt::AlignLeft, QColor(0x50, 0x50, 0x50));
    // The value at its size, or smaller down to the least size before it is cut.
    const double width = cell.width() - 2 * pad;
    // Typed text is cleaned before it is measured, so the size is chosen for what will be printed.
    const QString shown = typed ? ShownField(value) : value;
    QFont font = ReportFont(valueSize, bold);
    // From 9 points this tries 9, 8.5, 8, 7.5 and 7. When none fits, font is left at the least
    // size and the value is cut below.
    for (double size = valueSize; size >= MinimumTextSize; size -= 0.5) {
        font = ReportFont(size, bold);
        if (sheet.Elided(shown, font, width) == shown)
            break;
    }
    const double vh = sheet.Height(font);
    const double top = cell.top() + 1.5 + ch + (cell.height() - 1.5 - ch - vh) / 2;
    // Cut before it is set apart, so that the cut keeps the closing isolate.
    const QString fitted = sheet.Elided(shown, font, width);
    sheet.Text(QRectF(cell.left() + pad, top, width, vh), typed ? IsolatedField(fitted) : fitted, font, Qt::AlignLeft,
               colour, true);
}

constexpr double TitleBlockWidth = 290;
constexpr double TitleRows[] = {30, 22, 22, 22};

// Comes to 30 + 3 * 22 = 96 points. The page layout and TitleBlock both go by TitleRows, so a
// changed row height moves the reserved space and the cells together.
double TitleBlockHeight()
{
    double h = 0;
    for (double r : TitleRows)
        h += r;
    return h;
}

// The project's name as typed and shown, else its file's, else none.
QString ProjectName(const PlanReportInfo &info)
{
    // A project field that shows as nothing, though it may hold characters, falls through to the
    // file name.
    if (const QString shown = ShownField(info.Fields.Project); !shown.isEmpty())
        return shown;
    // Just the last suffix goes: hall.v2.ext gives hall.v2.
    if (!info.ProjectFile.isEmpty())
        return QFileInfo(info.ProjectFile).completeBaseName();
    return QStringLiteral("Unsaved room");
}

// The name in the document's title: a typed one stands apart, and a name no
// viewer's title bar holds is cut.
QString ProjectTitle(const PlanReportInfo &info)
{
    constexpr qsizetype Longest = 200;
    QString name = ProjectName(info);
    // Counted in 16-bit units, and a two-unit character is not cut in half. The isolate is added
    // after the cut, so its closing mark cannot be lost.
    if (name.size() > Longest) {
        name.truncate(Longest);
        if (name.back().isHighSurrogate())
            name.chop(1);
        name += QChar(0x2026);
    }
    // ProjectName does not tell where the name came from, so the field is tested again; a name
    // taken from the file gets no isolate.
    return ShownField(info.Fields.Project).isEmpty() ? name : IsolatedField(name);
}

// Names the project file without its folder. The remark on unsaved changes tells the reader that
// the printed room differs from what the named file holds.
QString FileText(const PlanReportInfo &info)
{
    QString file = info.ProjectFile.isEmpty() ? QStringLiteral("not saved") : QFileInfo(info.ProjectFile).fileName();
    if (info.Unsaved)
        file += QStringLiteral(" \u2014 unsaved changes, not in this file");
    return file;
}

// ISO form, year first, whatever the locale; an invalid date leaves the field empty.
QString DateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// Fills the frame from top to bottom: the project alone, then halves, then thirds, then the file.
// It prints page 1 of the total because it stands on the plan page, so pages must be final before
// this is called.
void TitleBlock(Sheet &sheet, const QRectF &block, const PlanReportInfo &info, int pages)
{
    const double x = block.left(), w = block.width();
    double y = block.top();
    const bool named = !ShownField(info.Fields.Project).isEmpty();
    TitleCell(sheet, QRectF(x, y, w, TitleRows[0]), QStringLiteral("Project"), ProjectName(info), ProjectSize, true,
              named);
    y += TitleRows[0];
    TitleCell(sheet, QRectF(x, y, w / 2, TitleRows[1]), QStringLiteral("Site"), info.Fields.Site, ValueSize, false,
              true);
    TitleCell(sheet, QRectF(x + w / 2, y, w / 2, TitleRows[1]), QStringLiteral("Planner"), info.Fields.Planner,
              ValueSize, false, true);
    y += TitleRows[1];
    TitleCell(sheet, QRectF(x, y, w / 3, TitleRows[2]), QStringLiteral("Revision"), info.Fields.Revision, ValueSize,
              false, true);
    TitleCell(sheet, QRectF(x + w / 3, y, w / 3, TitleRows[2]), QStringLiteral("Date"), DateText(info.Date), ValueSize,
              false, false);
    TitleCell(sheet, QRectF(x + 2 * w / 3, y, w / 3, TitleRows[2]), QStringLiteral("Page"),
              QStringLiteral("1 of %1").arg(pages), ValueSize, false, false);
    y += TitleRows[2];
    TitleCell(sheet, QRectF(x, y, w, TitleRows[3]), QStringLiteral("File"), FileText(info), ValueSize, info.Unsaved,
              false, info.Unsaved ? QColor(0xB0, 0x00, 0x00) : QColor(Qt::black));
}

// 1, 2 or 5 x 10^k metres whose bar takes 25 to 63 mm of paper.
double ScaleBarMetres(double millimetresPerMetre)
{
    const double wanted = 25 / millimetresPerMetre;
    // A zero or broken scale gives no usable length; 1 m keeps such a value out of the logarithm
    // below.
    if (!std::isfinite(wanted) || wanted <= 0)
        return 1;
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    // The first step that reaches the wanted length wins. At 1 : 100 a metre is 10 mm, so 2.5 m is
    // wanted and 5 m chosen, 50 mm long; at 1 : 250 it is 6.25 m and 10 m, 40 mm long. The widest
    // step, from 2 to 5, limits the bar to about 62.5 mm. The small tolerance accepts a step that
    // equals the wanted length but for rounding, where the next one would make the bar about twice
    // as long.
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= wanted * (1 - 1e-12))
            return m * decade;
    return 10 * decade;
}

// Twelve significant digits without trailing zeros: 2.5 and 100 print as they are, and rounding
// noise in the last digits does not show.
QString Metres(double v)
{
    return QString::number(v, 'g', 12);
}

// Returns the height taken.
double ScaleBar(Sheet &sheet, double left, double top, double width, double denominator, const QString &paper)
{
    const QFont font = ReportFont(LegendSize, false);
    const QFont bold = ReportFont(LegendSize, true);
    const double line = sheet.LineSpacing(font);
    const QString scale = QStringLiteral("Scale 1 : %1").arg(Metres(denominator));
    sheet.Text(QRectF(left, top, sheet.Width(scale, bold), line), scale, bold);
    const QString on = QStringLiteral("on %1, printed at 100 %").arg(paper);
    const double scaleWidth = sheet.Width(scale, bold) + 4;
    sheet.Text(QRectF(left + scaleWidth, top, std::max(0.0, width - scaleWidth), line), on, font);

    // 1 : 100 gives 10 mm for each metre, so a 5 m bar is 5 * 10 * 2.835, about 141.7 points long.
    const double mmPerMetre = 1000 / denominator;
    const double metres = ScaleBarMetres(mmPerMetre);
    const double length = std::min(metres * mmPerMetre * Millimetre, width - 20);
    const double barTop = top + line + 1.5, barHeight = 4;
    QPainter &p = sheet.Painter();
    p.setPen(QPen(Qt::black, Sheet::D(0.4)));
    // Four equal fields, black first, so the half-way label stands at a field's edge.
    for (int k = 0; k < 4; ++k) {
        p.setBrush(k % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white));
        p.drawRect(Sheet::D(QRectF(left + k * length / 4, barTop, length / 4, barHeight)));
    }
    const double labelTop = barTop + barHeight + 1;
    const std::pair<double, QString> labels[] = {
        {0, QStringLiteral("0")}, {0.5, Metres(metres / 2)}, {1, Metres(metres) + QStringLiteral(" m")}};
    for (const auto &[at, text] : labels) {
        const double w = sheet.Width(text, font);
        const double cx = left + at * length;
        // The last label is placed by its number alone, so that the figure, and not the figure
        // with its unit, is centred under the bar's end.
        const double l = at == 1 ? cx - sheet.Width(Metres(metres), font) / 2 : cx - w / 2;
        // Centred under the bar's start, the zero would hang out of the box by half its width; the
        // max pulls it in.
        sheet.Text(QRectF(std::max(left, l), labelTop, w, line), text, font);
    }
    // Two lines and 6.5 points, which the two lines and 7 points reserved in Legend and
    // ReceptionPage cover.
    return labelTop + line - top;
}

// What Legend needs for both of its runs. Room and Style are references and Delays is a pointer,
// so what they refer to must outlive the struct. Denominator and NumbersLeftOut are provisional
// while measuring and are set from the painted plot before the drawing run.
struct LegendInput {
    const RoomState &Room;
    const VectorPlotStyle &Style;
    double Denominator;
    QString Paper;
    QString CoverageFigure;
    std::size_t Radiators;
    int SchedulePage;                 // the page the schedule starts on; 0: no schedule
    int NumbersLeftOut;               // below zero: as many as there may be, for measuring
    const WindowDelayFigures *Delays; // null for a room without cabling
};

// The legend in its box; returns the height it needs (drawn only when draw).
double Legend(Sheet &sheet, const QRectF &box, const LegendInput &in, bool draw)
{
    const QFont font = ReportFont(LegendSize, false);
    const QFont figure = ReportFont(ValueSize, true);
    const double line = sheet.LineSpacing(font);
    const double gutter = 14;
    const double columnA = (box.width() - gutter) * 0.5;
    const double columnB = box.width() - gutter - columnA;
    const double symbol = 34, symbolGap = 6;
    QPainter &p = sheet.Painter();
    const QString channels = QString::number(in.Room.Channels);

    // Column A: what the marks on the plot are.
    double y = box.top();
    // Wraps the text beside its symbol and moves y on by the same amount whether it draws or not.
    // An entry is at least 14 points high, so a one-line text still leaves room for its mark. The
    // symbol's callback runs in the drawing run alone.
    auto entry = [&](const QString &text, const auto &drawSymbol) {
        const QStringList lines = sheet.Wrap(text, font, columnA - symbol - symbolGap);
        const double h = std::max<double>(14, lines.size() * line);
        if (draw) {
            drawSymbol(QRectF(box.left(), y, symbol, h));
            for (int k = 0; k < lines.size(); ++k)
                sheet.Text(QRectF(box.left() + symbol + symbolGap, y + (h - lines.size() * line) / 2 + k * line,
                                  columnA - symbol - symbolGap, line),
                           lines[k], font);
        }
        y += h + 3;
    };
    std::vector<VectorPlotText> numbers;
    // The plot helpers report their text boxes in device units; these go into the sheet's record
    // in points. Clearing the list keeps the next entry from recording the same numbers again.
    auto keepNumbers = [&] {
        for (const VectorPlotText &t : numbers)
            sheet.Record(QRectF(t.Box.topLeft() / DevicePerPoint, t.Box.size() / DevicePerPoint), t.Text, t.Font);
        numbers.clear();
    };
    QString marker = QStringLiteral("Radiator and its number, which is its row in the schedule");
    // While measuring, the count is not known yet, so the number of radiators takes its place: the
    // real count needs no more digits, and the reserved height is then enough. A count of zero
    // drops the remark.
    if (in.NumbersLeftOut != 0)
        marker += QStringLiteral("; %1 numbers left out where they would cover others")
                      .arg(in.NumbersLeftOut < 0 ? qsizetype(in.Radiators) : in.NumbersLeftOut);
    entry(marker, [&](const QRectF &r) {
        DrawVectorMarker(p, Sheet::D(QPointF(r.left() + 6, r.center().y() - 3)), 1, in.Style, &numbers);
        keepNumbers();
    });
    entry(QStringLiteral("Its footprint at %1 channels, numbered like its radiator where there is room; "
                         "colours repeat every ten radiators, numbers never")
              .arg(channels),
          [&](const QRectF &r) {
              p.setPen(QPen(ToQColor(RadiatorColor(2)), Sheet::D(0.9)));
              p.setBrush(Qt::NoBrush);
              p.drawEllipse(Sheet::D(r.adjusted(0, 1, 0, -1)));
              DrawNumberBox(p, Sheet::D(r.center()), 2, in.Style, &numbers);
              keepNumbers();
          });
    entry(QStringLiteral("Tinted and hatched: floor no footprint reaches at %1 channels").arg(channels),
          [&](const QRectF &r) {
              QPainterPath region;
              region.addRect(Sheet::D(r.adjusted(0, 1, 0, -1)));
              FillUncovered(p, region, in.Style);
          });
    entry(QStringLiteral("Room outline, %1 \u00d7 %2 m, on a metre grid from its lower left corner; "
                         "solid lines every fifth")
              .arg(Fixed(in.Room.RoomLength, 2), Fixed(in.Room.RoomWidth, 2)),
          [&](const QRectF &r) {
              p.setPen(QPen(ToQColor(GridColor), Sheet::D(0.4)));
              p.drawLine(Sheet::D(QPointF(r.left() + r.width() / 2, r.top())),
                         Sheet::D(QPointF(r.left() + r.width() / 2, r.bottom())));
              p.setPen(QPen(ToQColor(OutlineColor), Sheet::D(1.2)));
              p.setBrush(Qt::NoBrush);
              p.drawRect(Sheet::D(r.adjusted(2, 2, -2, -2)));
          });
    if (in.Delays && in.Room.Cabling) {
        const CablingPlan &plan = *in.Room.Cabling;
        entry(DelayLegendText(plan, *in.Delays), [&](const QRectF &r) {
            const QRectF swatch = Sheet::D(r.adjusted(0, 1, 0, -1));
            p.save();
            p.setClipRect(swatch);
            p.setPen(QPen(QColor::fromRgb(DelayHatchColor), Sheet::D(0.75)));
            // Starts one height left of the swatch, because each line leans right by that height
            // on its way up; starting at zero would leave the upper left corner bare. The clip
            // trims the ends, and save and restore confine it to this symbol.
            for (double d = -swatch.height(); d < swatch.width(); d += Sheet::D(3))
                p.drawLine(QPointF(swatch.left() + d, swatch.bottom()),
                           QPointF(swatch.left() + d + swatch.height(), swatch.top()));
            p.restore();
        });
        entry(QStringLiteral("The transmitter, at X %1 m, Y %2 m; cables and switch settings are listed after "
                             "the radiators")
                  .arg(Fixed(plan.TransmitterX, 2), Fixed(plan.TransmitterY, 2)),
              [&](const QRectF &r) {
                  // A view with its origin at the symbol's place and the transmitter at 0, 0
                  // metres puts the mark there whatever the scale.
                  VectorPlotView at;
                  at.Origin = Sheet::D(QPointF(r.left() + 6, r.center().y()));
                  PaintVectorTransmitter(p, at, DevicePerPoint, 0, 0);
              });
    }
    if (draw)
        ScaleBar(sheet, box.left(), y, columnA, in.Denominator, in.Paper);
    y += line * 2 + 7;
    const double heightA = y - box.top();

    // Column B: the figure and what the numbers mean.
    const double xb = box.left() + columnA + gutter;
    y = box.top();
    const double figureLine = sheet.LineSpacing(figure);
    if (draw)
        sheet.Text(QRectF(xb, y, columnB, figureLine), in.CoverageFigure, figure);
    y += figureLine;
    const QString texts[] = {
        QStringLiteral("Coverage is the share of the room's floor area that lies inside at least one radiator's "
                       "footprint, computed from the footprints' geometry for %1 channels.")
            .arg(channels),
        QStringLiteral("Channels: %1. Every footprint is drawn for this channel count; another count gives other "
                       "footprints.")
            .arg(channels),
        QStringLiteral("Heights are mounting heights above the receiver plane, measured down to the plane in which "
                       "the footprints lie; room height %1 m.")
            .arg(Fixed(in.Room.RoomHeight, 2)),
        QStringLiteral("Positions in metres from the room's lower left corner; angles in degrees. %1 radiator%2%3.")
            .arg(in.Radiators)
            .arg(in.Radiators == 1 ? QString() : QStringLiteral("s"))
            .arg(in.SchedulePage > 0 ? QStringLiteral(", listed from page %1").arg(in.SchedulePage) : QString()),
    };
    // Measuring adds the wrapped lines times the spacing, which is just what Paragraph returns, so
    // both runs end at the same height. A change to one branch needs the same change in the other.
    for (const QString &text : texts) {
        y += 3;
        if (draw)
            y += sheet.Paragraph(xb, y, columnB, text, font);
        else
            y += sheet.Wrap(text, font, columnB).size() * line;
    }
    const double heightB = y - box.top();
    return std::max(heightA, heightB);
}

// The seats' pages: the per-area table, then every seat that does not
// receive every carrier. Laid out once to count the pages and once to draw.
struct SeatSection {
    // Finished cell texts, one inner vector per table row, in the order of AreaColumns and, for
    // Failing, of FailingColumns.
    std::vector<std::vector<QString>> Areas;
    std::vector<std::vector<QString>> Failing;
    QString Note; // instead of the tables where no verdict could be had
};

// Turns the verdicts into printed cells. The room must have a venue, and verdict i must belong to
// its seat i, since one index reads both. Without verdicts just the note is set, and SeatPages
// prints it in place of the tables.
SeatSection MakeSeatSection(const RoomState &room, const std::optional<std::vector<SeatVerdict>> &verdicts)
{
    SeatSection section;
    if (!verdicts) {
        section.Note = QStringLiteral("The footprints overlap too much for seat verdicts.");
        return section;
    }
    const auto margin = [](double m) { return MarginText(m); };
    // With 10 seats of which 9 are reached, the minimum reads none while the mean is still
    // printed. An area without seats gets a dash for its share, not a percentage of nothing.
    for (const AreaSeatFigures &f : AreaSeatTable(*room.Venue, *verdicts))
        section.Areas.push_back({f.Area, QString::number(f.Seats), QString::number(f.Received),
                                 f.Seats ? QString::number(f.ReceivedPercent(), 'f', 2) : QStringLiteral("-"),
                                 // A seat nothing reaches is the area's minimum.
                                 f.Reached == f.Seats && f.Reached ? margin(f.MinMargin) : QStringLiteral("none"),
                                 f.Reached ? margin(f.MeanMargin) : QStringLiteral("none")});
    // Seats are listed in the order SeatsByMargin gives, not by their index, and those that
    // receive every carrier are passed over.
    for (int seat : SeatsByMargin(*verdicts)) {
        const SeatVerdict &v = (*verdicts)[std::size_t(seat)];
        if (v.Received)
            continue;
        const VenueSeat &s = room.Venue->Seats[std::size_t(seat)];
        // A seat that no radiator reaches has no weakest carrier and no strongest radiator, so
        // those cells stay blank and the margin reads none.
        section.Failing.push_back({QString::fromStdString(s.Label), Fixed(s.X, 2), Fixed(s.Y, 2),
                                   v.Reached() ? margin(v.Margin) : QStringLiteral("none"),
                                   v.Reached() ? QString::number(v.WeakestCarrier) : QString(),
                                   v.Reached() ? QString::number(v.StrongestRadiator) : QString()});
    }
    return section;
}

// Six columns here and in FailingColumns, because SeatPages sets both tables with the same six
// widths.
const std::vector<Column> AreaColumns = {{QStringLiteral("Area"), false},
                                         {QStringLiteral("Seats"), true},
                                         {QStringLiteral("Received"), true},
                                         {QStringLiteral("Received\n%"), true},
                                         {QStringLiteral("Minimum\nmargin (dB)"), true},
                                         {QStringLiteral("Mean\nmargin (dB)"), true}};
const std::vector<Column> FailingColumns = {{QStringLiteral("Seat"), false},
                                            {QStringLiteral("X\n(m)"), true},
                                            {QStringLiteral("Y\n(m)"), true},
                                            {QStringLiteral("Margin\n(dB)"), true},
                                            {QStringLiteral("Weakest\ncarrier"), true},
                                            {QStringLiteral("Strongest\nradiator"), true}};

// A table row without the radiator's colour square. Text wider than its column, such as a long
// area name, is cut by Text.
void PlainRow(Sheet &sheet, double top, double left, const std::vector<Column> &columns,
              const std::vector<double> &widths, double pitch, const std::vector<QString> &cells, bool shaded)
{
    const QFont body = ReportFont(BodySize, false);
    double total = 0;
    for (double w : widths)
        total += w;
    if (shaded)
        sheet.Painter().fillRect(Sheet::D(QRectF(left, top, total, pitch)), QColor(0xF0, 0xF0, 0xF0));
    double x = left;
    for (std::size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
        sheet.Text(QRectF(x + CellPad, top, widths[c] - 2 * CellPad, pitch), cells[c], body,
                   columns[c].Right ? Qt::AlignRight : Qt::AlignLeft);
        x += widths[c];
    }
}

// Pages the section takes; with draw, each is drawn after a new page.
int SeatPages(Sheet *sheet, const PlanReportGeometry &g, const SeatSection &section,
              const std::function<double()> &heading)
{
    const double bottom = g.Page.height() - g.Margin;
    const double left = g.Margin;
    const double width = g.Page.width() - 2 * g.Margin;
    // The shares add up to 0.9 of the width, which is where the rule under the heads ends too.
    std::vector<double> widths = {width * 0.34, width * 0.1, width * 0.1, width * 0.1, width * 0.13, width * 0.13};
    const QFont title = ReportFont(ValueSize, true);
    const double titleHeight = 16;
    int pages = 1;
    // Must equal what heading returns, the margin plus HeadingHeight; otherwise the counted pages
    // and the drawn ones could differ.
    double y = g.Margin + g.HeadingHeight;
    // A null sheet means counting. heading is then never called and may be an empty function.
    if (sheet) {
        sheet->NewPage();
        y = heading();
    }
    if (!section.Note.isEmpty()) {
        if (sheet)
            sheet->Text(QRectF(left, y, width, titleHeight), section.Note, ReportFont(BodySize, false));
        return pages;
    }
    const auto table = [&](const QString &name, const std::vector<Column> &columns,
                           const std::vector<std::vector<QString>> &rows) {
        std::size_t next = 0;
        bool first = true;
        // Runs once even for an empty table, which then shows its heads alone.
        do {
            // Title, heads and one row must fit together, or the table moves on to a new page.
            // This keeps heads from standing alone at the foot of a page and gives each round at
            // least one row while rows remain, so the loop ends.
            if (y + titleHeight + g.TableHeadHeight + g.RowPitch > bottom) {
                ++pages;
                y = g.Margin + g.HeadingHeight;
                if (sheet) {
                    sheet->NewPage();
                    y = heading();
                }
            }
            if (sheet) {
                sheet->Text(QRectF(left, y, width, titleHeight), first ? name : name + QStringLiteral(" (continued)"),
                            title);
                TableHead(*sheet, y + titleHeight, left, columns, widths);
                sheet->Line(QPointF(left, y + titleHeight + g.TableHeadHeight - 2),
                            QPointF(left + width * 0.9, y + titleHeight + g.TableHeadHeight - 2), 0.6);
            }
            y += titleHeight + g.TableHeadHeight;
            first = false;
            // On A4 the first table's rows start at 50.3 + 16 + 16 + 24 = 106.3 points and the
            // bottom is at 566.7, which leaves 47 rows of 9.6. A continued page, without the
            // sentence on top, takes 49. k starts afresh, so each page begins with an unshaded
            // row.
            for (int k = 0; next < rows.size() && y + g.RowPitch <= bottom; ++k, ++next) {
                if (sheet)
                    PlainRow(*sheet, y, left, columns, widths, g.RowPitch, rows[next], k % 2 == 1);
                y += g.RowPitch;
            }
        } while (next < rows.size());
        y += g.RowPitch;
    };
    if (sheet)
        sheet->Text(QRectF(left, y, width, titleHeight),
                    QStringLiteral("On the plan, a green dot is a seat that receives every carrier, a black dot one "
                                   "that does not. Mean margins are over the seats some radiator reaches."),
                    ReportFont(BodySize, false));
    y += titleHeight;
    table(QStringLiteral("Seats by area"), AreaColumns, section.Areas);
    if (section.Failing.empty()) {
        if (sheet)
            sheet->Text(QRectF(left, y, width, titleHeight), QStringLiteral("Every seat receives every carrier."),
                        ReportFont(BodySize, false));
    } else {
        table(QStringLiteral("Seats that do not receive every carrier"), FailingColumns, section.Failing);
    }
    return pages;
}

// The reception page: the plot with the margin map under its outlines and
// markers, and below it the map's legend, the figures and their settings.
void ReceptionPage(Sheet &sheet, const PlanReportGeometry &g, const RoomState &room, const PlanReportInfo &info,
                   int pages)
{
    // Comes first, because the heading prints the new page's number.
    sheet.NewPage();
    const QRectF content(g.Margin, g.Margin, g.Page.width() - 2 * g.Margin, g.Page.height() - 2 * g.Margin);
    const double top = ScheduleHeading(sheet, g, QStringLiteral("Reception \u2014 "), ProjectName(info),
                                       !ShownField(info.Fields.Project).isEmpty(), DateText(info.Date), pages);
    const ReceptionReportData data = MakeReceptionReport(room);

    const QFont font = ReportFont(LegendSize, false);
    const QFont figure = ReportFont(ValueSize, true);
    const double line = sheet.LineSpacing(font), figureLine = sheet.LineSpacing(figure);
    const double gutter = 14;
    const double columnA = (content.width() - gutter) * 0.4;
    const double columnB = content.width() - gutter - columnA;
    const double symbol = 34, symbolGap = 6, entry = 14 + 3;
    // Paired by index with classTexts; a change of order has to be made in both.
    const MarginClass classes[] = {MarginClass::NotReceived, MarginClass::Low, MarginClass::Medium, MarginClass::High};
    const QString classTexts[] = {
        QStringLiteral("Not received: some carrier below the ambient factor"),
        QStringLiteral("Received on every carrier with 0 to 3 dB to spare on the weakest"),
        QStringLiteral("3 to 6 dB to spare"),
        QStringLiteral("More than 6 dB to spare"),
    };
    // Four class entries, one more for a transmitter, then the scale bar's two lines and 7 points.
    const double heightA = 4 * entry + (room.Cabling ? entry : 0) + line * 2 + 7;
    double heightB = figureLine;
    QStringList paragraphs = data.CarrierLines;
    if (!data.AllLine.isEmpty())
        paragraphs << data.AllLine;
    if (data.TooCrowded)
        paragraphs << QStringLiteral("The radiators' footprints overlap in too many pairs for reception figures.");
    // Marks where the figures end and the settings begin; the figures are printed bold.
    const qsizetype figureLines = paragraphs.size();
    paragraphs << data.Settings;
    for (const QString &text : paragraphs)
        heightB += 3 + sheet.Wrap(text, font, columnB).size() * line;
    // The band is set up from the bottom margin and the plot gets the rest. Ten points part them,
    // with the grey rule in the middle.
    const double band = std::max(heightA, heightB);
    const double bandTop = content.bottom() - band;
    const QRectF plotArea(content.left(), top, content.width(), bandTop - 10 - top);

    VectorPlotStyle style;
    style.LabelFont = ReportFont(PlotLabelSize, true);
    style.NumberFont = ReportFont(NumberSize, true);
    style.UnitsPerPoint = DevicePerPoint;
    style.Underlay = info.Underlay;
    const VectorPlotView view =
        FitVectorPlot(Sheet::D(plotArea), room.RoomLength, room.RoomWidth, style, &sheet.Writer());
    // Six pixels to a millimetre of paper: the classes' edges read as lines.
    const double mmPerMetre = view.UnitsPerMetre / DevicePerPoint / Millimetre;
    double scale = 1;
    // Asks for 6 pixels per printed millimetre: at 1 : 100 a metre is 10 mm, so 60 pixels. The
    // painter below divides the image's pixels by scale to get metres.
    const QImage map = ReceptionMapImage(room, mmPerMetre * 6, &scale);
    const bool seeThrough = bool(info.Underlay);
    // The venue over the map as on the plot page: a shadow without its pillar
    // reads as a fault of the map.
    std::optional<std::vector<SeatVerdict>> seatVerdicts;
    // Without seats seatVerdicts stays unset, and the venue is painted without verdicts.
    if (room.Venue && !room.Venue->Seats.empty())
        seatVerdicts = ComputeSeatVerdicts(room);
    const Venue *venue = room.Venue ? &*room.Venue : nullptr;
    // Holds map and seatVerdicts by reference and the venue by pointer, which is enough because
    // the style is used up within this function. A style kept for longer would need copies, as the
    // overlay below makes of the cabling.
    style.FloorMarks = [&map, scale, seeThrough, venue, &seatVerdicts](QPainter &p, const VectorPlotView &v) {
        if (!map.isNull()) {
            p.save();
            // Without smoothing each pixel keeps its class colour; blending would add shades along
            // the borders that the legend does not list.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            if (seeThrough)
                p.setOpacity(0.6); // the floor plan's lines show through, as under the tint
            // The image's lower left corner lies on the room's, at Origin. Device y grows
            // downwards, so the top edge is the image's height in metres, scaled, subtracted from
            // Origin.
            p.drawImage(QRectF(v.Origin.x(), v.Origin.y() - map.height() / scale * v.UnitsPerMetre,
                               map.width() / scale * v.UnitsPerMetre, map.height() / scale * v.UnitsPerMetre),
                        map);
            p.restore();
        }
        if (venue)
            PaintVenue(p, VenueCanvas{v.Origin, v.UnitsPerMetre, 0.75 * DevicePerPoint}, *venue,
                       seatVerdicts ? &*seatVerdicts : nullptr, ReportFont(LegendSize, false));
    };
    if (room.Cabling) {
        const CablingPlan plan = *room.Cabling;
        style.Overlay = [plan](QPainter &p, const VectorPlotView &v) {
            PaintVectorTransmitter(p, v, DevicePerPoint, plan.TransmitterX, plan.TransmitterY);
        };
    }
    std::vector<VectorPlotText> plotTexts;
    PaintVectorPlot(sheet.Painter(), view, GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, style,
                    room.RadiatorList, room.Channels, &plotTexts);
    // The plot draws its labels without Sheet::Text, so they are recorded here, converted to
    // points.
    for (const VectorPlotText &t : plotTexts)
        sheet.Record(QRectF(t.Box.topLeft() / DevicePerPoint, t.Box.size() / DevicePerPoint), t.Text, t.Font);
    sheet.Line(QPointF(content.left(), bandTop - 5), QPointF(content.right(), bandTop - 5), 0.5,
               QColor(0x80, 0x80, 0x80));

    // Column A: the classes' swatches, the transmitter, the scale.
    QPainter &p = sheet.Painter();
    double y = bandTop;
    auto swatchEntry = [&](const QString &text, const auto &drawSymbol) {
        drawSymbol(QRectF(content.left(), y, symbol, 14));
        sheet.Text(QRectF(content.left() + symbol + symbolGap, y, columnA - symbol - symbolGap, 14), text, font);
        y += entry;
    };
    for (int c = 0; c < 4; ++c)
        swatchEntry(classTexts[c], [&](const QRectF &r) {
            p.setPen(QPen(QColor(0x60, 0x60, 0x60), Sheet::D(0.3)));
            p.setBrush(QColor::fromRgb(ReceptionClassColor(classes[c])));
            p.drawRect(Sheet::D(r.adjusted(0, 1, 0, -1)));
        });
    if (room.Cabling)
        swatchEntry(QStringLiteral("The transmitter, at X %1 m, Y %2 m")
                        .arg(Fixed(room.Cabling->TransmitterX, 2), Fixed(room.Cabling->TransmitterY, 2)),
                    [&](const QRectF &r) {
                        VectorPlotView at;
                        at.Origin = Sheet::D(QPointF(r.left() + 6, r.center().y()));
                        PaintVectorTransmitter(p, at, DevicePerPoint, 0, 0);
                    });
    ScaleBar(sheet, content.left(), y, columnA, view.ScaleDenominator, QPageSize(info.Page).name());

    // Column B: the figure, each carrier's share, the settings.
    const double xb = content.left() + columnA + gutter;
    y = bandTop;
    sheet.Text(QRectF(xb, y, columnB, figureLine), data.Figure, figure);
    y += figureLine;
    for (qsizetype k = 0; k < paragraphs.size(); ++k) {
        y += 3;
        y += sheet.Paragraph(xb, y, columnB, paragraphs[k], k < figureLines ? ReportFont(LegendSize, true) : font);
    }
}

} // namespace

// Formats the radiators in list order and numbers them from 1. The number also selects the swatch
// colour, and the row's index finds its cabling, so sorting or filtering here would break those
// ties. Positions and heights get two decimals; angles are turned from radians into degrees with
// one.
std::vector<PlanReportRow> PlanReportRows(const RoomState &room)
{
    std::vector<PlanReportRow> rows;
    rows.reserve(room.RadiatorList.size());
    int number = 0;
    for (const auto &r : room.RadiatorList) {
        rows.push_back({++number, ModelName(r->RType), Fixed(r->RHeight, 2), Fixed(r->PosX, 2), Fixed(r->PosY, 2),
                        Degrees(r->Beta), Degrees(r->Alpha)});
    }
    return rows;
}

// Letter for locales with US measurements and A4 for all others, the British imperial ones
// included.
QPageSize::PageSizeId ReportPageSize(const QLocale &locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

// Page measures in points, shared by counting and drawing. The longer side becomes the width, to
// match the landscape orientation set on the writer.
PlanReportGeometry ReportGeometry(QPageSize::PageSizeId page)
{
    PlanReportGeometry g;
    const QSizeF portrait = QPageSize(page).size(QPageSize::Point);
    g.Page = QSizeF(std::max(portrait.width(), portrait.height()), std::min(portrait.width(), portrait.height()));
    g.Margin = 10 * Millimetre;
    g.HeadingHeight = 22;
    g.TableHeadHeight = 24;
    g.RowPitch = 9.6; // the body's 8 pt face is 9.3 pt high
    // A4 gives (595 - 56.7 - 22 - 24) / 9.6 = 51.3, so 51 rows; Letter, 612 points high, gives 53.
    // The fraction is dropped, so the last row stays inside the margin.
    g.RowsPerPage = int((g.Page.height() - 2 * g.Margin - g.HeadingHeight - g.TableHeadHeight) / g.RowPitch);
    return g;
}

// Counts the plan, the reception page, the schedule and, where the bill does not fit under it, the
// bill's own page. Seat pages are not included; RenderPlanReport adds them. The count is printed
// on the pages, so a change to the order or fill of the drawn pages must be made here too.
int PlanReportPages(std::size_t radiators, QPageSize::PageSizeId page, bool reception, std::size_t billLines)
{
    const PlanReportGeometry g = ReportGeometry(page);
    const auto per = std::size_t(std::max(1, g.RowsPerPage));
    // Rounds up: with 51 rows a page, 60 radiators take (60 + 50) / 51 = 2 pages, and no radiators
    // take 0. With a reception page that makes 1 + 1 + 2 = 4.
    const int schedule = 1 + (reception ? 1 : 0) + int((radiators + per - 1) / per);
    return billLines > 0 && !BillFitsLastPage(radiators, billLines, g) ? schedule + 1 : schedule;
}

// Tells whether a report may go to pdfFile, and if not, why. The project and the floor plan are
// tested first, so they are refused with their own reason whatever the later checks would say. An
// empty name skips its test, as for a room not yet saved.
bool CheckReportTarget(const QString &pdfFile, const QString &projectFile, QString *error, const QString &planFile)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!projectFile.isEmpty() && IsSameFile(pdfFile, projectFile))
        return refuse(QStringLiteral("it is the project itself, which a report never replaces"));
    if (!planFile.isEmpty() && IsSameFile(pdfFile, planFile))
        return refuse(QStringLiteral("it is the room's floor plan, which a report never replaces"));
    if (!CheckWriteTarget(pdfFile, error))
        return false;
    // Whatever else stands there (notes, a picture, through a link) is not
    // the user's old report: keep it.
    const QByteArray head = ReadRegularFileHead(pdfFile, 5);
    // Five bytes are enough for the PDF signature. Where nothing could be read there is no content
    // to compare, so an empty file may be replaced.
    if (!head.isEmpty() && !head.startsWith("%PDF-"))
        return refuse(QStringLiteral("it is not a PDF, and a report replaces only a PDF"));
    return true;
}

// Builds the whole PDF in memory and turns to the file after that, so a failed rendering leaves an
// old report in place. An empty result is the sign of that failure. CheckReportTarget is not asked
// here; its rules are for the caller to apply first.
bool WritePlanReport(const QString &pdfFile, const RoomState &room, const PlanReportInfo &info, QString *error)
{
    // Refused before a page is drawn: a FIFO, a device or a read-only file.
    if (!CheckWriteTarget(pdfFile, error))
        return false;
    const QByteArray pdf = RenderPlanReport(room, info, error);
    return !pdf.isEmpty() && WriteFileAtomically(pdfFile, pdf, error);
}

// Returns the PDF's bytes, or none when the painter cannot start. texts, if given, receives the
// recorded texts, the plot's labels among them, each with its page, box and font.
QByteArray RenderPlanReport(const RoomState &room, const PlanReportInfo &info, QString *error,
                            std::vector<PlanReportText> *texts)
{
    const PlanReportGeometry g = ReportGeometry(info.Page);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(info.Page));
    writer.setPageOrientation(QPageLayout::Landscape);
    // The writer's own margins are zero, so that 0, 0 is the paper's corner; the visible margin is
    // g.Margin. Size and orientation are set before the painter starts, because the first page
    // opens with them.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // Must be the value Sheet::D counts with, or everything would be drawn at another size.
    writer.setResolution(int(Resolution));
    writer.setTitle(QStringLiteral("Room plan: %1").arg(ProjectTitle(info)));
    writer.setCreator(QStringLiteral("roomspan"));

    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("the PDF could not be started");
        return {};
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    Sheet sheet(writer, painter, texts);
    const std::vector<PlanReportRow> rows = PlanReportRows(room);
    const bool reception = ReportShowsReception(room, info.Reception);
    // A room without radiators has nothing to order.
    const std::vector<BillLine> bill =
        rows.empty() ? std::vector<BillLine>{} : BillLines(ComputeBillOfMaterials(room, info.SparePercent));
    // The total has to be known before anything is drawn, since page 1 prints it. The seats' pages
    // are added below, still ahead of the drawing.
    int pages = PlanReportPages(rows.size(), info.Page, reception, bill.size());
    const QString paper = QPageSize(info.Page).name();
    const RoomCoverage coverage =
        ComputeCoverage(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth, MakeFigureFloor(room));

    // Page 1: the plot above, the legend and the title block below it.
    const QRectF content(g.Margin, g.Margin, g.Page.width() - 2 * g.Margin, g.Page.height() - 2 * g.Margin);
    VectorPlotStyle style;
    style.LabelFont = ReportFont(PlotLabelSize, true);
    style.NumberFont = ReportFont(NumberSize, true);
    style.UnitsPerPoint = DevicePerPoint;
    style.Uncovered = true;
    // The cabling's delay map over the tint, the transmitter over the markers.
    DelayFigureCache delayCache;
    // Stays null without cabling. The null leaves out the legend's delay entries, gives the
    // schedule its seven plain columns and skips the cabling rows. The pointers taken below come
    // from delayCache, which therefore has to live until the schedule is built.
    const WindowDelayFigures *delays = nullptr;
    if (room.Cabling) {
        delays = &delayCache.Figures(room, *room.Cabling);
        const DelayGeometry *geometry = delayCache.Geometry(room);
        // Hatched only with the geometry at hand and the delay in range; otherwise the plot goes
        // without, while the figures still reach the legend and the schedule.
        if (geometry && delays->DelayInRange)
            style.FloorMarks = [geometry, delays, floor = delayCache.Floor()](QPainter &p, const VectorPlotView &v) {
                PaintVectorDelayHatch(p, v, DevicePerPoint, *geometry, delays->Offsets, delays->Limit, floor);
            };
        const CablingPlan plan = *room.Cabling;
        style.Overlay = [plan](QPainter &p, const VectorPlotView &v) {
            PaintVectorTransmitter(p, v, DevicePerPoint, plan.TransmitterX, plan.TransmitterY);
        };
    }
    style.Underlay = info.Underlay;
    // Set before the venue's painter takes its copy of style, so the shadows are tinted by the
    // same settings as the other uncovered floor.
    style.SeeThroughTint = bool(info.Underlay);
    // The venue under the hatch, its seats coloured by verdict.
    std::optional<std::vector<SeatVerdict>> seatVerdicts;
    std::optional<SeatSection> seats;
    if (room.Venue) {
        if (!room.Venue->Seats.empty()) {
            seatVerdicts = ComputeSeatVerdicts(room);
            seats = MakeSeatSection(room, seatVerdicts);
            // Counts without drawing. The drawing run at the end uses the same section and
            // geometry and so takes the same number of pages.
            pages += SeatPages(nullptr, g, *seats, {});
        }
        // The shadow is kept in room metres and mapped while painting, with y turned over: at 1 :
        // 100 a metre is 472.4 device units, so the point 2, 3 lands 944.9 units right of the
        // origin and 1417.3 above it.
        QPainterPath shadow;
        if (!room.Venue->Obstacles.empty())
            shadow = ShadowPath(ShadowFloor(room), room.RoomLength, room.RoomWidth, 0.05);
        // Wraps the painter set so far instead of replacing it. hatch and tintStyle are copied
        // before the assignment takes place, so hatch is the delay painter or empty. Reading
        // style.FloorMarks by reference inside the body would make the painter call itself without
        // end.
        style.FloorMarks = [hatch = style.FloorMarks, venue = *room.Venue, verdicts = seatVerdicts, shadow,
                            tintStyle = style](QPainter &p, const VectorPlotView &v) {
            if (hatch)
                hatch(p, v);
            // The obstacles' shadows are uncovered floor, tinted and hatched as
            // such, over the delay hatch as in the window.
            if (!shadow.isEmpty() && tintStyle.Uncovered)
                FillUncovered(
                    p, QTransform(v.UnitsPerMetre, 0, 0, -v.UnitsPerMetre, v.Origin.x(), v.Origin.y()).map(shadow),
                    tintStyle);
            // A screen pixel is three quarters of a point.
            PaintVenue(p, VenueCanvas{v.Origin, v.UnitsPerMetre, 0.75 * DevicePerPoint}, venue,
                       verdicts ? &*verdicts : nullptr, ReportFont(LegendSize, false));
        };
    }

    // Just the left edge and the width count for now; the top follows once the legend's height is
    // known.
    const QRectF titleBlock(content.right() - TitleBlockWidth, 0, TitleBlockWidth, TitleBlockHeight());
    const QRectF legendBox(content.left(), 0, titleBlock.left() - 16 - content.left(), 0);
    // The schedule follows the plan, and the reception page where there is one.
    const int schedulePage = rows.empty() ? 0 : (reception ? 3 : 2);
    // The legend needs the plot's scale and its count of left-out numbers, while the plot needs
    // the height the legend leaves. So the legend is measured first with 1 and -1 in their places,
    // then the plot is fitted and painted, and the legend is drawn last with the real values.
    LegendInput legend{room,        style,        1,  paper, QString::fromStdString(CoverageText(coverage)),
                       rows.size(), schedulePage, -1, delays};
    const double legendHeight = Legend(sheet, legendBox, legend, false);
    const double band = std::max(legendHeight, TitleBlockHeight());
    const double bandTop = content.bottom() - band;
    const QRectF plotArea(content.left(), content.top(), content.width(), bandTop - 10 - content.top());

    const VectorPlotView view = FitVectorPlot(Sheet::D(plotArea), room.RoomLength, room.RoomWidth, style, &writer);
    std::vector<VectorPlotText> plotTexts;
    const VectorPlotResult plot =
        PaintVectorPlot(painter, view, GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, style,
                        room.RadiatorList, room.Channels, texts ? &plotTexts : nullptr);
    for (const VectorPlotText &t : plotTexts)
        sheet.Record(QRectF(t.Box.topLeft() / DevicePerPoint, t.Box.size() / DevicePerPoint), t.Text, t.Font);
    sheet.Line(QPointF(content.left(), bandTop - 5), QPointF(content.right(), bandTop - 5), 0.5,
               QColor(0x80, 0x80, 0x80));

    legend.Denominator = view.ScaleDenominator;
    legend.NumbersLeftOut = plot.NumbersLeftOut;
    Legend(sheet, QRectF(legendBox.left(), bandTop, legendBox.width(), band), legend, true);
    TitleBlock(sheet,
               QRectF(titleBlock.left(), content.bottom() - TitleBlockHeight(), TitleBlockWidth, TitleBlockHeight()),
               info, pages);

    if (reception)
        ReceptionPage(sheet, g, room, info, pages);

    // The schedule, across the page, its heads on every page; a cabled
    // room's cables and switches close each radiator's row.
    const QString title = QStringLiteral("Radiator schedule \u2014 ");
    const bool typed = !ShownField(info.Fields.Project).isEmpty();
    const QString right = DateText(info.Date);
    const std::vector<CablingScheduleRow> cabling =
        delays ? CablingScheduleRows(*delays) : std::vector<CablingScheduleRow>{};
    const std::vector<Column> &columns = ScheduleColumns(delays != nullptr);
    std::vector<std::vector<QString>> table;
    table.reserve(rows.size());
    // Pairs each radiator with the cabling row of the same index. One past the end of cabling gets
    // the seven plain cells, and the rest of its line stays blank.
    for (std::size_t n = 0; n < rows.size(); ++n)
        table.push_back(Cells(rows[n], n < cabling.size() ? &cabling[n] : nullptr));
    const std::vector<double> widths = ColumnWidths(sheet, columns, table, content.width());
    double total = 0;
    for (double w : widths)
        total += w;
    // Both live outside the loop: next carries the rows from page to page, and y is where the bill
    // goes on after the last row.
    std::size_t next = 0;
    double y = 0;
    while (next < rows.size()) {
        sheet.NewPage();
        y = ScheduleHeading(sheet, g, title, ProjectName(info), typed, right, pages);
        TableHead(sheet, y, content.left(), columns, widths);
        y += g.TableHeadHeight;
        sheet.Line(QPointF(content.left(), y - 2), QPointF(content.left() + total, y - 2), 0.6);
        // Fills a page by count, RowsPerPage, as PlanReportPages and BillFitsLastPage do; ending
        // it by height could make them disagree.
        for (int k = 0; k < g.RowsPerPage && next < rows.size(); ++k, ++next) {
            TableRow(sheet, y, content.left(), columns, widths, g.RowPitch, rows[next].Number, table[next], k % 2 == 1);
            y += g.RowPitch;
        }
    }

    // The bill of materials closes the schedule, on its last page where it
    // fits, else on a page of its own.
    if (!bill.empty()) {
        // A bill exists only for a room with radiators, so the schedule has been drawn by now and
        // y stands below its last row.
        if (!BillFitsLastPage(rows.size(), bill.size(), g)) {
            sheet.NewPage();
            y = ScheduleHeading(sheet, g, QStringLiteral("Bill of materials \u2014 "), ProjectName(info), typed, right,
                                pages);
        } else {
            // The blank row before the bill's title, the first of the three in BillExtraRows.
            y += g.RowPitch;
        }
        BillSection(sheet, y, content.left(), g.RowPitch, bill);
    }
    // The heading goes in as a callback, because SeatPages decides when a page begins and the
    // heading must print that page's number.
    if (seats)
        SeatPages(&sheet, g, *seats, [&] {
            return ScheduleHeading(sheet, g, QStringLiteral("Seats \u2014 "), ProjectName(info), typed, right, pages);
        });
    // Ending the painter completes the PDF; bytes taken from the buffer earlier would be an
    // unfinished document.
    painter.end();
    return buffer.data();
}
