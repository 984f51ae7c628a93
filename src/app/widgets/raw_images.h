#pragma once

#include <QImage>

// Pictures drawn at start-up, kept in the program as premultiplied ARGB32 pixels (made from
// their PNG assets at build time), so showing them reads no file and decodes nothing.
namespace brisqa::raw_images {

struct RawImage {
    const quint32 *pixels;
    int width;
    int height;
};

// "logo_blue.png", 165 high.
extern const RawImage logoBlue;

// The picture as a read-only image over the program's own pixels (nothing is copied).
inline QImage image(const RawImage &raw)
{
    return QImage(reinterpret_cast<const uchar *>(raw.pixels), raw.width, raw.height, raw.width * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

} // namespace brisqa::raw_images
