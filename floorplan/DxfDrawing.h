#pragma once
// A DXF drawing as drawn: its lines, polylines, arcs, circles, ellipses,
// splines and leaders gathered into one path per layer and colour (dashed
// lines already cut into their dashes), its filled areas (solids, solid
// hatches) one path each, and its texts, with every block insert already
// expanded into model space. Coordinates are drawing units, y up.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstddef>
#include <optional>
#include <vector>

class QPainter;

class DxfDrawing
{
public:
    struct Layer {
        QString Name;
        QColor Colour;
        bool On = true; // off or frozen in the file: not drawn when all layers are asked for
    };
    struct Strokes {
        int Layer = 0;
        QColor Colour;
        QPainterPath Path;
    };
    struct Text {
        int Layer = 0;
        QColor Colour;
        QTransform Place; // from the text's own frame (baseline origin, 1 unit = height, y up) to the drawing
        double Height = 0;
        QString Content;
        Qt::Alignment Align = Qt::AlignLeft | Qt::AlignBaseline;
        double WrapWidth = 0;   // an MTEXT's column width in text heights, where its lines wrap; 0: none
        double LineSpacing = 1; // an MTEXT's factor on CAD's distance of its lines
        // An MTEXT's lines within its column ("\\pxqc;" centres them); none:
        // by the attachment point, as without a column.
        Qt::Alignment Paragraph = {};
    };

    const std::vector<Layer> &Layers() const { return FLayers; }
    const std::vector<Strokes> &Paths() const { return FPaths; }
    // Filled areas, each with its own fill rule; drawn under the paths.
    const std::vector<Strokes> &Fills() const { return FFills; }
    const std::vector<Text> &Texts() const { return FTexts; }
    std::optional<double> MetresPerUnit() const { return FMetresPerUnit; }
    QRectF Bounds() const { return FBounds; }
    // Entities drawn, each insert's copies counted: at most the limit asked.
    std::size_t Entities() const { return FEntities; }

    // Draws the layers named (empty = every layer that is on), each path
    // with a pen in its colour lineWidth device pixels wide (0: a hairline);
    // texts too small to read on the device are left out.
    void Draw(QPainter &painter, const QTransform &planToDevice, const QStringList &layers, double lineWidth = 0) const;

private:
    friend class DxfBuilder;
    // What the texts cover, in drawing units, measured without the font.
    QRectF TextBounds() const;
    std::vector<Layer> FLayers;
    std::vector<Strokes> FPaths;
    std::vector<Strokes> FFills;
    std::vector<Text> FTexts;
    std::optional<double> FMetresPerUnit;
    QRectF FBounds;
    std::size_t FEntities = 0;
};

// Metres per unit of a DXF $INSUNITS code; nullopt for unitless (0) and
// codes with no length.
std::optional<double> DxfUnitInMetres(int insunits);

// The colour of an AutoCAD colour index (1..255) on a white background:
// index 7, white on a dark screen, is black here.
QColor DxfIndexColour(int index);
