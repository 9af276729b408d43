// Draws the front panel of a generic infrared transmitter, the picture that the
// delay calculator shows above its master and slave tables, and writes it as a
// 1626 x 337 JPEG through libjpeg. Run: draw_transmitter <output.jpg>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

// Most positions in DrawPanel are fixed pixels laid out for this size. Only the plate, the ears
// and the screws are derived from these two, so another size moves those and leaves the keys,
// display and lamps where they are.
constexpr int Width = 1626;
constexpr int Height = 337;

// Like the other drawing helpers, this leaves its pen and brush set on the painter, so whatever is
// drawn next has to choose its own.
void DrawScrew(QPainter &p, QPointF centre)
{
    p.setPen(QPen(QColor(40, 40, 44), 2));
    // The gradient's centre lies 4 px up and left of the screw's, which puts the highlight there.
    // The far rim is about 18.7 px from that point, beyond the radius of 16, and keeps the last
    // colour.
    QRadialGradient g(centre - QPointF(4, 4), 16);
    g.setColorAt(0, QColor(235, 235, 238));
    g.setColorAt(1, QColor(120, 120, 126));
    p.setBrush(g);
    p.drawEllipse(centre, 13, 13);
    p.drawLine(centre - QPointF(8, 0), centre + QPointF(8, 0));
    p.drawLine(centre - QPointF(0, 8), centre + QPointF(0, 8));
}

void DrawEar(QPainter &p, int left)
{
    // Gradient points are image coordinates, not relative to the shape, so they must start at the
    // ear's own left edge: 0 to 70 for one ear, 1556 to 1626 for the other.
    QLinearGradient g(left, 0, left + 70, 0);
    g.setColorAt(0, QColor(150, 152, 158));
    g.setColorAt(0.5, QColor(205, 207, 212));
    g.setColorAt(1, QColor(140, 142, 148));
    p.setPen(QPen(QColor(60, 60, 66), 2));
    p.setBrush(g);
    p.drawRect(QRectF(left, 4, 70, Height - 8));
    // Mounting holes at y 52 and 285, equally far from the top and bottom edges. The ear's pen
    // still outlines them.
    for (int y : {52, Height - 52}) {
        p.setBrush(QColor(30, 30, 34));
        p.drawRoundedRect(QRectF(left + 20, y - 14, 30, 28), 13, 13);
    }
}

void DrawLed(QPainter &p, QPointF centre, QColor colour, bool on)
{
    p.setPen(QPen(QColor(20, 20, 20), 2));
    QRadialGradient g(centre - QPointF(3, 3), 12);
    // An unlit lamp keeps its hue at a third of its brightness in the middle and a fifth at the
    // rim.
    g.setColorAt(0, on ? colour.lighter(170) : colour.darker(300));
    g.setColorAt(1, on ? colour : colour.darker(500));
    p.setBrush(g);
    p.drawEllipse(centre, 10, 10);
}

void DrawKnob(QPainter &p, QPointF centre, qreal radius)
{
    p.setPen(QPen(QColor(15, 15, 18), 3));
    QRadialGradient g(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    g.setColorAt(0, QColor(120, 122, 130));
    g.setColorAt(1, QColor(28, 28, 32));
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(230, 230, 230), 5, Qt::SolidLine, Qt::RoundCap));
    // Y grows downwards, so the negative offset points the marker up and to the right. For a
    // radius of 62 it runs 34.1 px each way, about 48 px long, and ends inside the rim.
    p.drawLine(centre, centre + QPointF(radius * 0.55, -radius * 0.55));
}

QImage DrawPanel()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled. This colour stays visible as the 4
    // px strips above and below the plate.
    image.fill(QColor(20, 20, 24));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Brushed front plate between the rack ears.
    QLinearGradient plate(0, 0, 0, Height);
    plate.setColorAt(0, QColor(62, 64, 70));
    plate.setColorAt(0.08, QColor(44, 46, 52));
    plate.setColorAt(0.92, QColor(34, 35, 40));
    plate.setColorAt(1, QColor(22, 22, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(plate);
    p.drawRect(QRectF(70, 4, Width - 140, Height - 8));
    p.setPen(QPen(QColor(90, 92, 100), 1));
    // The lines run from y 12 to 324, within the plate, which ends at 333.
    for (int y = 12; y < Height - 8; y += 6)
        p.drawLine(QPointF(76, y), QPointF(Width - 76, y));
    // Later shapes cover earlier ones, so ears and screws have to follow the plate and its lines.
    DrawEar(p, 0);
    DrawEar(p, Width - 70);
    for (int x : {100, Width - 100})
        for (int y : {40, Height - 40})
            DrawScrew(p, QPointF(x, y));

    // Power switch and its lamp.
    p.setPen(QPen(QColor(10, 10, 10), 3));
    p.setBrush(QColor(18, 18, 20));
    p.drawRoundedRect(QRectF(150, 118, 70, 100), 8, 8);
    p.setBrush(QColor(190, 30, 30));
    p.drawRoundedRect(QRectF(160, 128, 50, 44), 5, 5);
    DrawLed(p, QPointF(185, 250), QColor(40, 220, 60), true);

    QFont caption(QStringLiteral("DejaVu Sans"));
    // Sizes in pixels keep the lettering the same whatever resolution the platform reports.
    caption.setPixelSize(22);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(QColor(215, 218, 225));
    p.drawText(QRectF(130, 70, 110, 30), Qt::AlignCenter, QStringLiteral("POWER"));

    // Display window with channel and mode readout.
    const QRectF display(300, 90, 430, 150);
    p.setPen(QPen(QColor(8, 8, 10), 4));
    p.setBrush(QColor(12, 14, 16));
    p.drawRoundedRect(display, 10, 10);
    QLinearGradient lcd(display.topLeft(), display.bottomLeft());
    lcd.setColorAt(0, QColor(60, 130, 190));
    lcd.setColorAt(1, QColor(30, 80, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(lcd);
    // The glass is inset by 16 px on each side; adjusted() adds to all four edges, hence the
    // negative right and bottom values.
    p.drawRoundedRect(display.adjusted(16, 16, -16, -16), 4, 4);
    QFont lcdFont(QStringLiteral("DejaVu Sans Mono"));
    lcdFont.setPixelSize(38);
    lcdFont.setBold(true);
    p.setFont(lcdFont);
    p.setPen(QColor(225, 240, 255));
    p.drawText(display.adjusted(30, 22, -30, -70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CH 32"));
    lcdFont.setPixelSize(28);
    // The painter holds its own copy of the font, so a changed size takes effect only after
    // another setFont.
    p.setFont(lcdFont);
    p.drawText(display.adjusted(30, 80, -30, -20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("IR  OUT 1-4"));

    // Navigation keys and the channel knob.
    p.setFont(caption);
    const char *keys[] = {"MENU", "ESC", "ENTER"};
    for (int i = 0; i < 3; ++i) {
        const QRectF key(780 + i * 110, 150, 90, 60);
        p.setPen(QPen(QColor(10, 10, 12), 3));
        QLinearGradient g(key.topLeft(), key.bottomLeft());
        g.setColorAt(0, QColor(110, 112, 120));
        g.setColorAt(1, QColor(55, 56, 62));
        p.setBrush(g);
        p.drawRoundedRect(key, 8, 8);
        p.setPen(QColor(215, 218, 225));
        // Each label box is 110 px wide, the same as the key pitch, so neighbouring boxes touch
        // without overlapping: 770 to 880, then 880 to 990.
        p.drawText(QRectF(key.left() - 10, 100, key.width() + 20, 36), Qt::AlignCenter, QString::fromLatin1(keys[i]));
    }
    DrawKnob(p, QPointF(1170, 180), 62);

    // Status lamps: signal, modulation, slave link, fault.
    const char *lamps[] = {"SIGNAL", "MOD", "LINK", "FAULT"};
    const QColor colours[] = {QColor(40, 220, 60), QColor(40, 220, 60), QColor(250, 170, 30), QColor(230, 40, 40)};
    caption.setPixelSize(17);
    p.setFont(caption);
    for (int i = 0; i < 4; ++i) {
        // Centres fall at 1290, 1366, 1442 and 1518. The last 76 px label box ends at 1556,
        // exactly where the right ear begins.
        const QPointF centre(1290 + i * 76, 200);
        DrawLed(p, centre, colours[i], i < 3);
        // DrawLed has left its dark outline pen behind, so the text colour is set again for each
        // lamp.
        p.setPen(QColor(215, 218, 225));
        p.drawText(QRectF(centre.x() - 38, 140, 76, 30), Qt::AlignCenter, QString::fromLatin1(lamps[i]));
    }

    caption.setPixelSize(30);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(caption);
    p.setPen(QColor(230, 232, 238));
    p.drawText(QRectF(780, 36, 700, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("INFRARED TRANSMITTER"));
    caption.setPixelSize(18);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(caption);
    p.setPen(QColor(170, 174, 182));
    p.drawText(QRectF(780, 250, 700, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("DIGITAL CONFERENCE SYSTEM  \u00b7  RADIATOR OUTPUTS 1-4"));
    return image;
}

// False means that the file could not be opened or closed. Errors inside libjpeg go to its
// standard handler, which prints a message and ends the process.
bool WriteJpeg(const QImage &image, const char *path)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality comes after, or the
    // defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 88, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<JSAMPLE> row(size_t(rgb.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar *line = rgb.constScanLine(int(cinfo.next_scanline));
        // QImage pads scan lines to four bytes: 1626 pixels take 4878 bytes in a line of 4880.
        // Copying row.size() bytes leaves the padding out and gives libjpeg the writable row it
        // asks for.
        std::copy(line, line + row.size(), row.begin());
        JSAMPROW rows[] = {row.data()};
        // This call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_transmitter <output.jpg>\n");
        return 2;
    }
    // The platform is chosen when QGuiApplication is constructed, so the default must be set
    // before that. A value from the user's environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!WriteJpeg(DrawPanel(), argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
