// Reads arbitrary bytes as a button record; a record that reads is then
// painted, written again and exported, so hostile values reach every user.

#include <QApplication>
#include <QBuffer>

#include <cstdint>

#include "controls/CodePage.h"
#include "controls/ControlStream.h"
#include "controls/OSVersion.h"
#include "controls/TButtonComp.h"

namespace {

// A complete record with pictures in both states, for inputs that patch it.
QByteArray Template;

QByteArray MakeTemplate()
{
    TButtonComp button;
    QImage indexed(6, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)});
    indexed.fill(2);
    button.SetBitmap1(TBitmap(indexed, 4));
    QImage rgb(3, 5, QImage::Format_RGB32);
    rgb.fill(qRgb(10, 200, 30));
    button.SetBitmap2(TBitmap(rgb, 16));
    button.SetText1(QStringLiteral("Go\rNow"));
    button.SetText2(QStringLiteral("&Stop"));
    button.SetShape(TButtonShape::shRoundRect);
    button.SubPageLink = QStringLiteral("Menu");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    button.WriteToStream(out);
    return out.data();
}

} // namespace

// Fontconfig keeps what Qt's font matching asks of it for the life of the
// process; a record may name any font, so those caches are no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    Template = MakeTemplate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the system code (gradient paths or not), the
    // stream version, the texts' code page, and whether the rest is the record itself or a list of
    // (offset, byte) patches to a valid record, which reaches the later fields.
    const std::uint8_t pick = data[0];
    SetReportedOSVersion((pick & 1) ? osWinxp : osUnknown);
    SetTextCodePage((pick & 8) ? TCodePage::GBK : TCodePage::Windows1252);
    QByteArray record(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (pick & 4) {
        QByteArray patched = Template;
        for (qsizetype i = 0; i + 2 < record.size(); i += 3) {
            const qsizetype at = ((std::uint8_t(record[i]) << 8) | std::uint8_t(record[i + 1])) % patched.size();
            patched[at] = record[i + 2];
        }
        if (record.size() % 3 == 1)
            patched.truncate(std::uint8_t(record.back()) * patched.size() / 256);
        record = patched;
    }
    QBuffer buffer;
    buffer.setData(record);
    buffer.open(QIODevice::ReadOnly);
    TButtonComp button;
    button.resize(80, 40);
    if (pick & 2)
        button.StreamVersion = QStringLiteral("1.0.0.0");
    try {
        button.ReadFromStream(buffer);
    } catch (const EStreamError &) {
        // Damaged: the button must stay usable all the same.
    }
    button.grab();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    button.WriteToStream(out);
    button.WriteDeviceImage(out);
    return 0;
}
