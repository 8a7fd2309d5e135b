// The JPEG decoder of pictures.
#include "fuzz/FuzzSupport.h"
#include "platform/Jpeg.h"
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {
// The picture encoded by libjpeg in one colour space, baseline or progressive.
QByteArray Encode(const QImage& picture, J_COLOR_SPACE space, bool progressive)
{
    // RGB888 gives three bytes per pixel, which is the step the row loop takes with in.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    // One sample per pixel for grey, four for CMYK, three for RGB; the row buffer and the
    // conversion below depend on it.
    info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    info.in_color_space = space;
    // libjpeg picks its defaults from in_color_space, so the colour space must be set before this
    // call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // One scanline's buffer, reused for every row.
    QByteArray row(rgb.width() * info.input_components, '\0');
    while (info.next_scanline < info.image_height) {
        const uchar* in = rgb.constScanLine(int(info.next_scanline));
        auto* o = reinterpret_cast<JSAMPLE*>(row.data());
        for (int x = 0; x < rgb.width(); ++x, in += 3) {
            // A pixel (255,0,0) becomes grey 85, CMYK (0,255,255,255), or stays (255,0,0) in RGB.
            if (space == JCS_GRAYSCALE) {
                *o++ = JSAMPLE((in[0] + in[1] + in[2]) / 3);
            } else if (space == JCS_CMYK) {
                *o++ = JSAMPLE(255 - in[0]);
                *o++ = JSAMPLE(255 - in[1]);
                *o++ = JSAMPLE(255 - in[2]);
                *o++ = 255;
            } else {
                *o++ = in[0];
                *o++ = in[1];
                *o++ = in[2];
            }
        }
        JSAMPROW rows[] = {reinterpret_cast<JSAMPLE*>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the output with malloc, so it is copied into the QByteArray and then
    // freed.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}
} // namespace

TFuzzReader FuzzReader()
{
    TFuzzReader r;
    r.Read = [](const QByteArray& input) {
        // Pictures the program would take (up to Qt's limit of 256 MB) are refused here above
        // what the fuzzer's memory limit leaves room for.
        QImageReader::setAllocationLimit(32);
        QImage image;
        DecodeJpeg(input, image);
    };
    // The samples' pictures, made small, in each colour space the decoder knows.
    r.Seeds = [](const QString& samples, const QString& dir) {
        int n = 0;
        for (const QString& name : QDir(samples).entryList({QStringLiteral("*.BMP")}, QDir::Files)) {
            // Each BMP is scaled to 24 by 16; a file Qt cannot read gives a null image and is
            // skipped.
            const QImage picture = QImage(QDir(samples).filePath(name)).scaled(24, 16);
            if (picture.isNull())
                continue;
            // Three colour spaces times two modes gives six seeds per picture, numbered on across
            // all pictures.
            for (J_COLOR_SPACE space : {JCS_RGB, JCS_GRAYSCALE, JCS_CMYK})
                for (bool progressive : {false, true})
                    WriteSeed(dir, QStringLiteral("picture%1.jpg").arg(++n), Encode(picture, space, progressive));
        }
    };
    return r;
}
