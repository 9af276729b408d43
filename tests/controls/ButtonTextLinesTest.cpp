/*
 * Draws black text on a white 300 by 300 image with MeasureText and PaintText, reduces the result
 * to the pixel rows that hold ink, and checks how lines of text are spaced. DrawLines feeds
 * InkRows, whose rows go on to FirstAndLastInkRow, so the comparisons look at rows and not at
 * sideways placement. The line distance comes from LinePitch for the font under test. Text of
 * several lines is compared with its lines drawn alone and moved down by that pitch.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <vector>

#include "controls/ButtonFace.h"

namespace {

QFont Face(const char *family, int pixels, bool bold = false)
{
    // The size is set in pixels, so the rows a text covers do not depend on the screen's
    // resolution.
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Which rows of the image hold any text pixel.
std::vector<bool> InkRows(const QImage &image)
{
    // Any pixel that is not pure white counts, so softened glyph edges are ink too. The scan of a
    // row stops at its first such pixel.
    std::vector<bool> rows(std::size_t(image.height()), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() && !rows[std::size_t(y)]; ++x)
            rows[std::size_t(y)] = image.pixel(x, y) != qRgb(255, 255, 255);
    return rows;
}

// Rows without ink between the two ends are ignored: ink in rows 1 and 3 gives {1, 3}. An image
// without ink gives {-1, -1}, which callers rule out before using the values as indices.
std::pair<int, int> FirstAndLastInkRow(const std::vector<bool> &rows)
{
    int first = -1, last = -1;
    for (int y = 0; y < int(rows.size()); ++y)
        if (rows[std::size_t(y)]) {
            if (first < 0)
                first = y;
            last = y;
        }
    return {first, last};
}

struct Drawn {
    QSize measured;
    QImage image;
};

// The text measured and drawn as a button face does, its block at (10, 10).
Drawn DrawLines(const QString &text, const QFont &font, bool enabled = true)
{
    QImage face(300, 300, QImage::Format_RGB32);
    face.fill(Qt::white);
    const int format = TextFormatFor(THAlign::haCenter);
    const QSize size = MeasureText(face, text, font, format);
    TTextLayout layout;
    // The text gets exactly its measured block while the clip is the whole image, so ink that runs
    // out of the block is still drawn and can be noticed.
    layout.TextRect = {10, 10, 10 + size.width(), 10 + size.height()};
    layout.ClipRect = {0, 0, face.width(), face.height()};
    layout.Format = format;
    PaintText(face, text, font, clBlack, enabled, layout);
    return {size, face};
}

struct LinesCase {
    const char *name;
    QFont font;
    QString text;
};

// Descenders over capitals and accents, in the Calculate button's face and
// the windows' others.
const LinesCase Cases[] = {
    {"calculate button", Face("Tahoma", 19), QStringLiteral("Calculate\nDelay\nSwitch")},
    {"accents under descenders", Face("Tahoma", 19), QStringLiteral("gjpqy\n\u00c4\u00d6\u00dc\nyg")},
    {"bold 14", Face("Tahoma", 14, true), QStringLiteral("Delay\nSwitch\n\u00c4py")},
    {"ms sans serif", Face("MS Sans Serif", 13), QStringLiteral("Delay\nSwitch")},
    {"carriage returns", Face("Tahoma", 19), QStringLiteral("Delay\r\nSwitch\rgy")},
};

TEST(ButtonTextLines, SuccessiveLinesAreOnePitchApartAndNeverTouch)
{
    for (const LinesCase &c : Cases) {
        SCOPED_TRACE(c.name);
        const int pitch = LinePitch(c.font, nullptr);
        EXPECT_GE(pitch, QFontMetrics(FaceFont(c.font)).lineSpacing());
        // The index of a line in this list is the number of pitches it is moved down, so \r\n has
        // to count as one break and a lone \r as one too.
        const QStringList lines = NormalizeLineBreaks(c.text).split(u'\n');

        // The lines' rows are each line's rows drawn alone, one pitch lower
        // per line, with at least one blank row between two lines.
        const Drawn drawn = DrawLines(c.text, c.font);
        std::vector<bool> expected(std::size_t(drawn.image.height()), false);
        int lastRowAbove = -1;
        for (int i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i].toStdString());
            const std::vector<bool> alone = InkRows(DrawLines(lines[i], c.font).image);
            const auto [first, last] = FirstAndLastInkRow(alone);
            // Without ink the row loop below would start at -1 and index outside the vector.
            ASSERT_GE(first, 0);
            // If the line above ends at row 28, this one may start at row 30 at the earliest,
            // which leaves row 29 blank.
            EXPECT_GT(first + i * pitch, lastRowAbove + 1);
            lastRowAbove = last + i * pitch;
            for (int y = first; y <= last; ++y)
                if (alone[std::size_t(y)])
                    expected.at(std::size_t(y + i * pitch)) = true;
        }
        EXPECT_EQ(InkRows(drawn.image), expected);
        // The measured block holds every line whole.
        EXPECT_EQ(drawn.measured.height(), (lines.size() - 1) * pitch + QFontMetrics(FaceFont(c.font)).height());
        // The block starts at row 10, so a height of 50 makes row 59 its last one.
        EXPECT_LE(lastRowAbove, 10 + drawn.measured.height() - 1);
    }
}

// Both lines hold the same word, so the ink rows of the first must come back one pitch lower,
// however disabled text is coloured.
TEST(ButtonTextLines, DisabledTextKeepsTheSamePitch)
{
    const QFont font = Face("Tahoma", 19);
    const int pitch = LinePitch(font, nullptr);
    const auto single = FirstAndLastInkRow(InkRows(DrawLines(QStringLiteral("Delay"), font, false).image));
    const std::vector<bool> both = InkRows(DrawLines(QStringLiteral("Delay\nDelay"), font, false).image);
    ASSERT_GE(single.first, 0);
    for (int y = single.first; y <= single.second; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(both[std::size_t(y)], both[std::size_t(y + pitch)]);
    }
    // The end of the ink is checked as well, since the loop does not look below the second line's
    // expected rows.
    EXPECT_EQ(FirstAndLastInkRow(both).second, single.second + pitch);
}

TEST(ButtonTextLines, OneLineMeasuresAsBefore)
{
    // A single line keeps Qt's own box, so one-line buttons do not move.
    QImage face(300, 300, QImage::Format_RGB32);
    const int format = TextFormatFor(THAlign::haLeft);
    for (const QFont &font : {Face("Tahoma", 19), Face("MS Sans Serif", 13), Face("Tahoma", 11, true)}) {
        SCOPED_TRACE(font.family().toStdString());
        // The metrics are taken for the same image that MeasureText gets, so both sides measure at
        // one resolution.
        const QFontMetrics metrics(FaceFont(font), &face);
        EXPECT_EQ(MeasureText(face, QStringLiteral("Calc&ulate"), font, format),
                  metrics.boundingRect(QRect(0, 0, 300, 300), format, QStringLiteral("Calc&ulate")).size());
    }
}

} // namespace
