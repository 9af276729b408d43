#include "floorplan/DxfDrawing.h"

#include <dl_codes.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Texts are laid out at this size and scaled: fonts at drawing-unit sizes
// (a 0.002 m label) lose their metrics.
constexpr double TextPixels = 100;
// A text lower than this on the device is a speck: left out.
constexpr double SmallestTextPixels = 3;
// CAD's default distance of two lines of a text, in text heights.
constexpr double LineStep = 5.0 / 3.0;

// Plan texts in an outline face at its design metrics, whatever the
// application's own font: a bitmap or hinted face laid out at 100 pixels and
// scaled to a few crushes its glyphs into each other.
QFont PlanFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif, QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setPixelSize(int(TextPixels));
    return font;
}

// The face's measures in its pixels. The reader's threads measure without
// the font (font engines keep caches per thread that outlive a plain
// thread, and a tool may have no GUI application): the measures of the face
// stand in, a little wide, so that the bounds hold the texts.
struct Face {
    std::unique_ptr<QFontMetricsF> Metrics;
    double Cap = 0.73 * TextPixels, Ascent = 0.93 * TextPixels, Descent = 0.24 * TextPixels;

    explicit Face(bool measured)
    {
        if (!measured || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        Metrics = std::make_unique<QFontMetricsF>(PlanFont());
        if (Metrics->capHeight() > 0)
            Cap = Metrics->capHeight();
        Ascent = Metrics->ascent();
        Descent = Metrics->descent();
    }
    // The sum of the characters' advances: a line's width for its place and
    // the plan's bounds, without shaping each text once more than it is drawn.
    double Width(const QString &line) const
    {
        double width = 0;
        if (!Metrics) {
            for (const QChar c : line)
                width += TextPixels * (c.isSpace() ? 0.32 : c.isLower() ? 0.62 : 0.72);
            return width;
        }
        for (const QChar c : line) {
            auto it = Advances.constFind(c.unicode());
            if (it == Advances.constEnd())
                it = Advances.insert(c.unicode(), Metrics->horizontalAdvance(c));
            width += *it;
        }
        return width;
    }

private:
    mutable QHash<char16_t, double> Advances;
};

// A text's lines laid out in the face's pixels, y down, the insertion point
// at (0, 0): where each line's baseline starts.
struct Layout {
    QStringList Lines;
    std::vector<QPointF> Starts;
    std::vector<double> Widths;
};

// Widths are measured where the place or the caller needs them.
Layout LayOut(const Face &face, const DxfDrawing::Text &text, bool widths)
{
    Layout layout;
    const double wrap = text.WrapWidth * face.Cap;
    const QStringList paragraphs = text.Content.contains(u'\n') ? text.Content.split(u'\n') : QStringList{text.Content};
    for (const QString &paragraph : paragraphs) {
        if (!(wrap > 0)) {
            layout.Lines.append(paragraph);
            continue;
        }
        // Word by word, as CAD fills an MTEXT's column; a word wider than
        // the column stands on a line of its own.
        QString line;
        for (const QString &word : paragraph.split(u' ')) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && face.Width(longer) > wrap) {
                layout.Lines.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        layout.Lines.append(line);
    }
    const double step = LineStep * text.LineSpacing * face.Cap;
    const double last = step * double(layout.Lines.size() - 1); // first to last baseline
    double y = 0;
    if (text.Align & Qt::AlignTop)
        y = face.Cap;
    else if (text.Align & Qt::AlignVCenter)
        y = face.Cap - (face.Cap + last) / 2;
    else if (text.Align & Qt::AlignBottom)
        y = -face.Descent - last;
    // The column lies right of, about or left of the attachment point.
    const bool inColumn = wrap > 0 && (text.Paragraph & (Qt::AlignRight | Qt::AlignHCenter));
    const double columnLeft = text.Align & Qt::AlignRight ? -wrap : text.Align & Qt::AlignHCenter ? -wrap / 2 : 0;
    const bool measure = widths || inColumn || (text.Align & (Qt::AlignRight | Qt::AlignHCenter));
    for (const QString &line : layout.Lines) {
        const double width = measure ? face.Width(line) : 0;
        double x = 0;
        if (inColumn)
            x = columnLeft + (wrap - width) * (text.Paragraph & Qt::AlignRight ? 1 : 0.5);
        else if (text.Align & Qt::AlignRight)
            x = -width;
        else if (text.Align & Qt::AlignHCenter)
            x = -width / 2;
        layout.Starts.emplace_back(x, y);
        layout.Widths.push_back(width);
        y += step;
    }
    return layout;
}

// From the face's pixels (y down) to the text's frame (1 = its height, y up):
// a text's height is the height of its capitals.
QTransform FaceToText(const Face &face)
{
    return QTransform::fromScale(1 / face.Cap, -1 / face.Cap);
}

} // namespace

std::optional<double> DxfUnitInMetres(int insunits)
{
    switch (insunits) {
    case 1:
        return 0.0254; // inches
    case 2:
        return 0.3048; // feet
    case 3:
        return 1609.344; // miles
    case 4:
        return 0.001; // millimetres
    case 5:
        return 0.01; // centimetres
    case 6:
        return 1.0; // metres
    case 7:
        return 1000.0; // kilometres
    case 8:
        return 0.0254e-6; // microinches
    case 9:
        return 0.0254e-3; // mils
    case 10:
        return 0.9144; // yards
    case 11:
        return 1e-10; // angstroms
    case 12:
        return 1e-9; // nanometres
    case 13:
        return 1e-6; // microns
    case 14:
        return 0.1; // decimetres
    case 15:
        return 10.0; // decametres
    case 16:
        return 100.0; // hectometres
    case 17:
        return 1e9; // gigametres
    case 18:
        return 1.495978707e11; // astronomical units
    case 19:
        return 9.4607304725808e15; // light years
    case 20:
        return 3.0856775814913673e16; // parsecs
    case 21:
        return 1200.0 / 3937.0; // US survey feet
    default:
        return std::nullopt;
    }
}

QColor DxfIndexColour(int index)
{
    if (index < 1 || index > 255 || index == 7)
        return QColor(Qt::black);
    const double *rgb = dxfColors[index];
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

QRectF DxfDrawing::TextBounds() const
{
    if (FTexts.empty())
        return QRectF();
    const Face face(false);
    const QTransform toText = FaceToText(face);
    QRectF bounds;
    for (const Text &text : FTexts) {
        const Layout layout = LayOut(face, text, true);
        QRectF box;
        for (std::size_t i = 0; i < layout.Starts.size(); ++i) {
            const QPointF start = layout.Starts[i];
            box = box.united(QRectF(start.x(), start.y() - face.Ascent, std::max(layout.Widths[i], 1.0),
                                    face.Ascent + face.Descent));
        }
        bounds = bounds.united((toText * text.Place).mapRect(box));
    }
    return bounds;
}

void DxfDrawing::Draw(QPainter &painter, const QTransform &planToDevice, const QStringList &layers,
                      double lineWidth) const
{
    std::vector<char> shown(FLayers.size());
    for (std::size_t i = 0; i < FLayers.size(); ++i)
        shown[i] = layers.isEmpty() ? FLayers[i].On : layers.contains(FLayers[i].Name, Qt::CaseInsensitive);

    painter.save();
    // Hairlines without antialiasing, as the plot draws its own lines: a
    // drawing of 100,000 entities paints in half the time.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(planToDevice, true);
    painter.setPen(Qt::NoPen);
    for (const Strokes &fill : FFills) {
        if (!shown[std::size_t(fill.Layer)])
            continue;
        painter.setBrush(fill.Colour);
        painter.drawPath(fill.Path);
    }
    painter.setBrush(Qt::NoBrush);
    for (const Strokes &strokes : FPaths) {
        if (!shown[std::size_t(strokes.Layer)])
            continue;
        QPen pen(strokes.Colour, lineWidth); // device pixels whatever the scale; 0 a hairline
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(strokes.Path);
    }

    if (!FTexts.empty()) {
        const double devicePerUnit = std::sqrt(std::abs(painter.deviceTransform().determinant()));
        const Face face(true);
        painter.setFont(PlanFont());
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QTransform toText = FaceToText(face);
        for (const Text &text : FTexts) {
            if (!shown[std::size_t(text.Layer)] || text.Height * devicePerUnit < SmallestTextPixels)
                continue;
            painter.save();
            painter.setTransform(toText * text.Place, true);
            painter.setPen(text.Colour);
            const Layout layout = LayOut(face, text, false);
            for (std::size_t i = 0; i < layout.Starts.size(); ++i)
                painter.drawText(layout.Starts[i], layout.Lines[qsizetype(i)]);
            painter.restore();
        }
    }
    painter.restore();
}
