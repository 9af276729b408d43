#pragma once
// The white panel below a footprint tool's input strip, and the paint box
// that fills it. The panel keeps its distance to all four window edges.

class QWidget;
class TPaintBox;

struct PlotPanel {
    QWidget *Panel;
    TPaintBox *PaintBox;
};

PlotPanel MakePlotPanel(QWidget *window);

// Places the panel and its paint box for the window's current client size.
void LayOutPlotPanel(const PlotPanel &plot, const QWidget *window);
