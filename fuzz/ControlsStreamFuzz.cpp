// Feeds arbitrary bytes to the base record reader and to every stream primitive.

#include <QApplication>
#include <QBuffer>

#include <cstdint>

#include "controls/ControlStream.h"
#include "controls/TPanelGraphicControl.h"

namespace {

class PlainControl : public TPanelGraphicControl
{
public:
    void WriteDeviceImage(QIODevice &) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must come before the application is built, since Qt picks its platform plugin in that
    // constructor; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reader; the rest is the stream.
    const std::uint8_t pick = data[0];
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    try {
        switch (pick % 8) {
        case 0: {
            PlainControl control;
            // The top bit does not change pick % 8, so it selects the version on its own: 0x00 and
            // 0x80 both land here, the latter with 1.0.0.0.
            control.StreamVersion = (pick & 0x80) ? QStringLiteral("1.0.0.0") : QString();
            control.ReadFromStream(buffer);
            break;
        }
        // Only an exception leaves this loop and those below, so no case needs a break: a reader
        // must throw EStreamError once the bytes run out, or the input would never finish.
        case 1:
            while (true)
                ReadBool(buffer);
        case 2:
            while (true)
                ReadByte(buffer);
        case 3:
            while (true)
                ReadSmallint(buffer);
        case 4:
            while (true)
                ReadInt(buffer);
        case 5:
            while (true)
                ReadSingle(buffer);
        case 6:
            while (true)
                ReadStr(buffer);
        // Reached by remainder 7 alone; the same font object is read into each time.
        default: {
            TFont font;
            while (true)
                ReadFont(buffer, font);
        }
        }
    } catch (const EStreamError &) {
        // A damaged record is reported, never trusted.
    }
    return 0;
}
