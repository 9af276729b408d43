/*
 * Creates a white child panel with a paint box filling it, and sizes both from the window's
 * current width and height.
 */
#include "footprint/PlotPanel.h"

#include <QWidget>
#include <algorithm>

#include "stdctrls/TPaintBox.h"

namespace {
// Panel1 at (8, 56), 7 px from the right and 8 px from the bottom edge.
constexpr int Left = 8, Top = 56, Right = 7, Bottom = 8;
} // namespace

PlotPanel MakePlotPanel(QWidget *window)
{
    auto *panel = new QWidget(window);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setAutoFillBackground(true);
    PlotPanel plot{panel, new TPaintBox(panel)};
    LayOutPlotPanel(plot, window);
    return plot;
}

void LayOutPlotPanel(const PlotPanel &plot, const QWidget *window)
{
    // A 400 x 300 window gives a 385 x 236 panel; a window smaller than the margins gives size 0,
    // not a negative one.
    plot.Panel->setGeometry(Left, Top, std::max(0, window->width() - Left - Right),
                            std::max(0, window->height() - Top - Bottom));
    plot.PaintBox->setGeometry(0, 0, plot.Panel->width(), plot.Panel->height());
}
