/*
 * Encodes a QImage as a JPEG file through one of two builds of the same function. With
 * ZENIR_ARTGEN_LIBJPEG defined it feeds libjpeg row by row at full colour resolution; otherwise it
 * hands the image to QImageWriter. Both return true on success and write a message to *error
 * before returning false.
 */
#include "jpeg_writer.h"

#include <QFile>
#include <QImageWriter>

#ifdef ZENIR_ARTGEN_LIBJPEG
#include <cstdio>
#include <jpeglib.h>
#include <vector>
#endif

namespace zenir::art {

#ifdef ZENIR_ARTGEN_LIBJPEG

bool write_jpeg(const QImage& image, const QString& path, int quality, QString* error) {
    // Three packed bytes per pixel, the layout that input_components = 3 and JCS_RGB announce
    // below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        *error = QStringLiteral("cannot open for writing");
        return false;
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr); // a libjpeg failure ends the generator with its message
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    // jpeg_set_defaults chooses subsampled chroma, so this must come after it and before
    // jpeg_start_compress.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    const bool ok = std::fclose(file) == 0;
    if (!ok) *error = QStringLiteral("write failed");
    return ok;
}

#else

bool write_jpeg(const QImage& image, const QString& path, int quality, QString* error) {
    QImageWriter writer(path, "jpg");
    writer.setQuality(quality);
    if (writer.write(image)) return true;
    *error = writer.errorString();
    return false;
}

#endif

} // namespace zenir::art
