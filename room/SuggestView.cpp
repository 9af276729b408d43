/*
 * Puts the Suggest button on the plot's panel, runs the dialog it opens and draws that dialog's
 * layout into the plot image. FDialog links the parts: it points to the dialog on the click
 * handler's stack while that runs and is null otherwise, so Shown and Paint find a layout only
 * then. Each LayoutChanged asks the window to repaint.
 */
#include "room/SuggestView.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <cmath>

#include "footprint/TraceFootprint.h"
#include "platform/ModalRun.h"
#include "room/RoomModel.h"
#include "room/SuggestDialog.h"

namespace {

constexpr int Inset = 4;
constexpr int RowHeight = 17; // the Venue... button's
constexpr int MarkerRadius = 4;
constexpr int AimLength = 12;

} // namespace

QColor SuggestPreviewColour()
{
    return QColor(0x00, 0x70, 0x70);
}

// The window owns this object and the panel owns the button, so Qt's parents delete both.
SuggestView::SuggestView(QWidget *window, QWidget *panel, int left, RoomModel &model, std::function<void()> repaint)
    : QObject(window), FWindow(window), FModel(model), FRepaint(std::move(repaint))
{
    Button_Suggest = new QPushButton(QStringLiteral("Su&ggest..."), panel);
    Button_Suggest->setFont(window->font());
    Button_Suggest->setGeometry(left, Inset, 72, RowHeight);
    Button_Suggest->setToolTip(QStringLiteral("Suggests the fewest radiators that serve every seat."));
    Button_Suggest->raise();
    connect(Button_Suggest, &QPushButton::clicked, this, &SuggestView::Button_SuggestClick);
}

SuggestView::~SuggestView() = default;

bool SuggestView::Shown() const
{
    return FDialog && FDialog->Result() && !FDialog->Result()->Radiators.empty();
}

void SuggestView::Paint(QImage &image, const PlotFrame &frame) const
{
    if (!Shown())
        return;
    const auto &radiators = FDialog->Result()->Radiators;
    const int channels = FModel.State().Channels;
    const auto at = [&](double x, double y) { return QPointF(MapX(frame, x), MapY(frame, y)); };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashed(SuggestPreviewColour(), 1.5, Qt::DashLine);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    FootprintTrace trace;
    for (const TRadiatorInfo &r : radiators) {
        TraceFootprintRuns(r, channels, frame, image.width(), trace);
        for (const FootprintRun &run : trace.Runs) {
            QPolygonF outline;
            for (const OutlinePoint &p : run.Lower)
                outline << at(p.X, p.Y);
            // Back along the upper edge, so the polygon does not cross itself: lower a, b, c and
            // upper d, e, f give a, b, c, f, e, d.
            for (auto p = run.Upper.rbegin(); p != run.Upper.rend(); ++p)
                outline << at(p->X, p->Y);
            painter.drawPolygon(outline);
        }
    }
    // Hollow markers: the room's own are filled.
    painter.setPen(QPen(SuggestPreviewColour(), 2));
    for (const TRadiatorInfo &r : radiators) {
        if (!std::isfinite(r.PosX) || !std::isfinite(r.PosY) || !std::isfinite(r.Alpha))
            continue;
        const QPointF c = at(r.PosX, r.PosY);
        painter.drawEllipse(c, MarkerRadius, MarkerRadius);
        // Image y grows downwards, hence the minus: an Alpha of a quarter turn gives (0, -1),
        // straight up.
        const QPointF aim(std::cos(r.Alpha), -std::sin(r.Alpha));
        // Starts on the circle's rim, 4 pixels out, to keep the marker hollow.
        painter.drawLine(c + MarkerRadius * aim, c + AimLength * aim);
    }
}

void SuggestView::Button_SuggestClick()
{
    // Only one dialog at a time: a click while it is open does nothing.
    if (FDialog)
        return;
    SuggestDialog dialog(FModel, FWindow);
    FDialog = &dialog;
    connect(&dialog, &SuggestDialog::LayoutChanged, this, [this] { FRepaint(); });
    RunModal(dialog);
    // Cleared before the last repaint, which would otherwise still draw the preview.
    FDialog = nullptr;
    // Applied, the room holds the radiators; cancelled, nothing is left.
    FRepaint();
}
