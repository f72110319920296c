// zenir-artgen: writes every compiled-in picture of the program into a directory.
//
//   zenir-artgen <output dir>
//
// The layout of the output matches the resource paths: panels/, keys/, strip/, lostlink/, splash/.
#include "jpeg_writer.h"
#include "pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

#include <cstdio>

namespace {

void load_fonts() {
    // DejaVu carries the Cyrillic letters; load it by file so the generator never falls back to
    // whatever font the machine offers under that name.
    const QString dir = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    for (const char* file :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
          "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(dir + QLatin1String(file)) < 0)
            std::fprintf(stderr, "warning: font %s%s not loaded\n", qPrintable(dir), file);
    }
}

bool save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    bool ok = false;
    if (qstrcmp(format, "jpg") == 0) {
        ok = zenir::art::write_jpeg(image, path, quality, &error);
    } else {
        QImageWriter writer(path, format);
        ok = writer.write(image);
        if (!ok) error = writer.errorString();
    }
    if (!ok) {
        std::fprintf(stderr, "error: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

// A 24-bit bitmap: no alpha channel, so the writer stores three bytes per pixel.
QImage rgb24(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zenir-artgen <output dir>\n");
        return 2;
    }
    load_fonts();
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    constexpr int kJpegQuality = 95;
    using namespace zenir::art;

    bool ok = true;
    ok &= save(image2(), out + "panels/Image2.jpg", "jpg", kJpegQuality);
    ok &= save(image3(), out + "panels/Image3.jpg", "jpg", kJpegQuality);
    ok &= save(image5(), out + "panels/Image5.jpg", "jpg", kJpegQuality);
    ok &= save(image7(), out + "panels/Image7.jpg", "jpg", kJpegQuality);
    ok &= save(rgb24(image8()), out + "panels/Image8.bmp", "bmp");
    ok &= save(image9(), out + "panels/Image9.jpg", "jpg", kJpegQuality);
    for (int n = 1; n <= kKeyFaceCount; ++n) {
        const QString name =
            n <= 32 ? QStringLiteral("SpeedButton%1").arg(n) : QStringLiteral("sbtEV_%1").arg(n - 32);
        ok &= save(key_face(n), out + "keys/" + name + ".png", "png");
    }
    ok &= save(rgb24(control_strip()), out + "strip/Image6.bmp", "bmp");
    ok &= save(rgb24(lost_link()), out + "lostlink/Image4.bmp", "bmp");
    ok &= save(splash(), out + "splash/splash.jpg", "jpg", kJpegQuality);
    return ok ? 0 : 1;
}
