// The transmitter picture's decoder on arbitrary bytes: no crash, no hang, no
// unbounded allocation, whatever the data.

#include "calculator/JpegDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QImage image = DecodeJpeg(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!image.isNull() && image.width() * static_cast<long long>(image.height()) > JpegPixelLimit)
        __builtin_trap();
    return 0;
}
