#include "room/PlanReport.h"

#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QBuffer>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "footprint/Coverage.h"
#include "footprint/CoverageOverlay.h"
#include "footprint/ModelCoefficients.h"
#include "footprint/PlotDrawing.h"
#include "footprint/RadiatorColors.h"
#include "platform/TColor.h"

namespace {

// QString::number always writes '.', whatever the locale.
QString Fixed(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QStringLiteral("-");
}

QString Degrees(double radians)
{
    return Fixed(radians * 180 / std::numbers::pi, 1);
}

// The plot as the window draws it with the overlay on, at a size that prints
// sharp at the width it takes on the page.
QImage PlotImage(const RoomState &room, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const PlotFrame frame = ComputePlotFrame(size.width(), size.height(), room.RoomLength, room.RoomWidth,
                                             RoomLayout);
    DrawCoverageOverlay(image, frame, room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    font.setBold(true);
    PaintPlot(image, frame, GridOutline{GridOutline::Room, room.RoomLength, room.RoomWidth}, font,
              room.RadiatorList, room.Channels);
    return image;
}

struct Column {
    const char *title;
    double width; // share of the table's width
    bool right;   // numbers align right
};

constexpr Column Columns[] = {
    {"No.", 0.08, true}, {"Model", 0.28, false}, {"Height", 0.12, true},   {"X", 0.11, true},
    {"Y", 0.11, true},   {"Horiz.", 0.15, true}, {"Vert.", 0.15, true},
};

class ReportPainter
{
public:
    ReportPainter(QPdfWriter &writer, QPainter &painter, QString heading)
        : FWriter(writer), FPainter(painter), FHeading(std::move(heading))
    {
        FText = QFont(QStringLiteral("Tahoma"));
        FText.setPointSizeF(10);
        FBold = FText;
        FBold.setBold(true);
        FTitle = FBold;
        FTitle.setPointSizeF(14);
        FLine = QFontMetricsF(FText, &FWriter).lineSpacing();
    }

    QRectF Page() const { return QRectF(QPointF(0, 0), QSizeF(FWriter.width(), FWriter.height())); }
    double Line() const { return FLine; }

    // The heading of every page; returns where the body begins.
    double Header(int page, int pages)
    {
        const QRectF area = Page();
        FPainter.setPen(Qt::black);
        FPainter.setFont(FTitle);
        const double titleHeight = QFontMetricsF(FTitle, &FWriter).height();
        FPainter.drawText(QRectF(area.left(), area.top(), area.width() * 0.7, titleHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, FHeading);
        FPainter.setFont(FText);
        FPainter.drawText(QRectF(area.left(), area.top(), area.width(), titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        const double y = area.top() + titleHeight + FLine * 0.3;
        FPainter.setPen(QPen(Qt::black, 0));
        FPainter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        return y + FLine * 0.7;
    }

    double TextLine(double x, double y, double width, const QString &text, bool bold = false)
    {
        FPainter.setPen(Qt::black);
        FPainter.setFont(bold ? FBold : FText);
        FPainter.drawText(QRectF(x, y, width, FLine), Qt::AlignLeft | Qt::AlignVCenter, text);
        return y + FLine;
    }

    double TableHead(double x, double y, double width)
    {
        FPainter.setPen(Qt::black);
        FPainter.setFont(FBold);
        double cx = x;
        for (const Column &c : Columns) {
            const double w = c.width * width;
            FPainter.drawText(QRectF(cx, y, w - FLine * 0.3, FLine), (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                              QString::fromUtf8(c.title));
            cx += w;
        }
        FPainter.setPen(QPen(Qt::black, 0));
        FPainter.drawLine(QPointF(x, y + FLine), QPointF(x + width, y + FLine));
        return y + FLine * 1.15;
    }

    double TableRow(double x, double y, double width, const PlanReportRow &row)
    {
        const QString cells[] = {QString::number(row.Number), row.Model, row.Height, row.X, row.Y, row.Horizontal,
                                 row.Vertical};
        FPainter.setFont(FText);
        double cx = x;
        for (std::size_t k = 0; k < std::size(cells); ++k) {
            const double w = Columns[k].width * width;
            // The number in its radiator's colour, as on the plot.
            if (k == 0) {
                FPainter.setPen(ToQColor(RadiatorColor(row.Number)));
                FPainter.setFont(FBold);
            } else {
                FPainter.setPen(Qt::black);
                FPainter.setFont(FText);
            }
            FPainter.drawText(QRectF(cx, y, w - FLine * 0.3, FLine),
                              (Columns[k].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, cells[k]);
            cx += w;
        }
        return y + FLine;
    }

private:
    QPdfWriter &FWriter;
    QPainter &FPainter;
    QString FHeading;
    QFont FText, FBold, FTitle;
    double FLine;
};

} // namespace

QString ModelName(std::int32_t rType)
{
    if (rType == 1)
        return QString::fromLatin1(OfferedModelName);
    if (rType >= 0 && rType < std::int32_t(ModelCoefficients.size()))
        return QStringLiteral("Type %1").arg(rType);
    return QStringLiteral("Type %1 (no model)").arg(rType);
}

std::vector<PlanReportRow> PlanReportRows(const RoomState &room)
{
    std::vector<PlanReportRow> rows;
    rows.reserve(room.RadiatorList.size());
    int number = 0;
    for (const auto &r : room.RadiatorList) {
        rows.push_back({++number, ModelName(r->RType), Fixed(r->RHeight, 2), Fixed(r->PosX, 2), Fixed(r->PosY, 2),
                        Degrees(r->Alpha), Degrees(r->Beta)});
    }
    return rows;
}

int PlanReportPages(std::size_t radiators)
{
    const auto first = std::size_t(ReportPaging.FirstPageRows);
    if (radiators <= first)
        return 1;
    const auto rest = radiators - first;
    const auto per = std::size_t(ReportPaging.RowsPerPage);
    return 1 + int((rest + per - 1) / per);
}

bool CheckReportTarget(const QString &pdfFile, const QString &projectFile, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!projectFile.isEmpty() && IsSameFile(pdfFile, projectFile))
        return refuse(QStringLiteral("it is the project itself, which a report never replaces"));
    if (!CheckWriteTarget(pdfFile, error))
        return false;
    // Whatever else stands there (notes, a picture, through a link) is not
    // the user's old report: keep it.
    const QByteArray head = ReadRegularFileHead(pdfFile, 5);
    if (!head.isEmpty() && !head.startsWith("%PDF-"))
        return refuse(QStringLiteral("it is not a PDF, and a report replaces only a PDF"));
    return true;
}

bool WritePlanReport(const QString &pdfFile, const RoomState &room, const QString &projectName, const QDate &date,
                     QString *error)
{
    // Refused before a page is drawn: a FIFO, a device or a read-only file.
    if (!CheckWriteTarget(pdfFile, error))
        return false;
    const QByteArray pdf = RenderPlanReport(room, projectName, date, error);
    return !pdf.isEmpty() && WriteFileAtomically(pdfFile, pdf, error);
}

QByteArray RenderPlanReport(const RoomState &room, const QString &projectName, const QDate &date, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Room plan"));
    writer.setCreator(QStringLiteral("roomspan"));

    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("the PDF could not be started");
        return {};
    }
    const QString name = projectName.isEmpty() ? QStringLiteral("Unsaved room") : QFileInfo(projectName).fileName();
    const QString heading = QStringLiteral("Room plan: %1 \u2014 %2").arg(name, date.toString(Qt::ISODate));
    ReportPainter report(writer, painter, heading);
    const std::vector<PlanReportRow> rows = PlanReportRows(room);
    const int pages = PlanReportPages(rows.size());
    const QRectF page = report.Page();
    const double line = report.Line();

    // First page: the plot on the left, the figures and the first rows right.
    double top = report.Header(1, pages);
    const double plotWidth = page.width() * 0.56;
    // About the window's own plot size, so its labels print at a readable
    // size; no taller than the room needs, no taller than the page allows.
    constexpr int PlotPixels = 900;
    const double roomAspect = room.RoomWidth / room.RoomLength;
    const double fitHeight = std::isfinite(roomAspect) && roomAspect > 0
                                 ? (PlotPixels - RoomLayout.MarginX) * roomAspect + RoomLayout.MarginY
                                 : PlotPixels;
    const double pageHeight = (page.bottom() - top) / plotWidth * PlotPixels;
    const QSize pixels(PlotPixels, int(std::clamp(fitHeight, 200.0, std::max(200.0, pageHeight))));
    const double plotHeight = plotWidth * pixels.height() / PlotPixels;
    const QImage plot = PlotImage(room, pixels);
    painter.drawImage(QRectF(page.left(), top, plotWidth, plotHeight), plot);

    const double x = page.left() + plotWidth + line;
    const double width = page.right() - x;
    const RoomCoverage coverage = ComputeCoverage(room.RadiatorList, room.Channels, room.RoomLength, room.RoomWidth);
    double y = top;
    y = report.TextLine(x, y, width, QString::fromStdString(CoverageText(coverage)), true);
    y = report.TextLine(x, y, width,
                        QStringLiteral("Room: %1 m \u00d7 %2 m, height %3 m")
                            .arg(Fixed(room.RoomLength, 2), Fixed(room.RoomWidth, 2), Fixed(room.RoomHeight, 2)));
    y = report.TextLine(x, y, width, QStringLiteral("Channels: %1").arg(room.Channels));
    y = report.TextLine(x, y, width, QStringLiteral("Radiators: %1").arg(rows.size()));
    y = report.TextLine(x, y, width, QStringLiteral("Heights and positions in metres, angles in degrees."));
    y += line * 0.6;

    std::size_t next = 0;
    if (!rows.empty()) {
        y = report.TableHead(x, y, width);
        for (; next < rows.size() && next < std::size_t(ReportPaging.FirstPageRows); ++next)
            y = report.TableRow(x, y, width, rows[next]);
    }
    // Later pages: the rest of the table across the page.
    for (int p = 2; p <= pages; ++p) {
        writer.newPage();
        y = report.TableHead(page.left(), report.Header(p, pages), page.width());
        for (int k = 0; k < ReportPaging.RowsPerPage && next < rows.size(); ++k, ++next)
            y = report.TableRow(page.left(), y, page.width(), rows[next]);
    }
    painter.end();
    return buffer.data();
}
