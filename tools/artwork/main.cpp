// zenir-artgen: writes every compiled-in picture of the program into a directory.
//
//   zenir-artgen <output dir>
//
// The layout of the output matches the resource paths: panels/, keys/, strip/, lostlink/, splash/.
#include "jpeg_writer.h"
#include "pictures.h"

#include "controller_model.h"
#include "keypad_table.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSet>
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

// The panel pictures by the name the model table gives them; the graphic display's panel is a bitmap.
struct PanelPicture {
    const char* picture;
    QImage (*paint)();
    const char* file;
};
constexpr PanelPicture kPanelPictures[] = {
    {"Image2", &zenir::art::image2, "panels/Image2.jpg"},
    {"Image3", &zenir::art::image3, "panels/Image3.jpg"},
    {"Image5", &zenir::art::image5, "panels/Image5.jpg"},
    {"Image7", &zenir::art::image7, "panels/Image7.jpg"},
    {"Image8", &zenir::art::image8, "panels/Image8.bmp"},
    {"Image9", &zenir::art::image9, "panels/Image9.jpg"},
};

// Every model's panel picture, each once; false when a model's picture has no painter here.
bool save_panels(const QString& out, int quality) {
    bool ok = true;
    QSet<QByteArray> written;
    for (const zenir::ControllerModel& model : zenir::controller_models()) {
        if (written.contains(model.picture)) continue;
        written.insert(model.picture);
        const PanelPicture* found = nullptr;
        for (const PanelPicture& p : kPanelPictures)
            if (qstrcmp(p.picture, model.picture) == 0) found = &p;
        if (found == nullptr) {
            std::fprintf(stderr, "error: no painter for the panel picture %s of model %d\n", model.picture,
                         int(model.code));
            ok = false;
            continue;
        }
        const QString file = QLatin1String(found->file);
        ok &= file.endsWith(QLatin1String(".bmp")) ? save(rgb24(found->paint()), out + file, "bmp")
                                                   : save(found->paint(), out + file, "jpg", quality);
    }
    return ok;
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
    ok &= save_panels(out, kJpegQuality);
    // The key faces under the names the keypad table gives them (":/keys/NAME.png").
    for (const zenir::PanelKey& key : zenir::panel_keys())
        ok &= save(key_face(key), out + QLatin1String(key.face).mid(2), "png");
    ok &= save(rgb24(control_strip()), out + "strip/Image6.bmp", "bmp");
    ok &= save(rgb24(lost_link()), out + "lostlink/Image4.bmp", "bmp");
    ok &= save(splash(), out + "splash/splash.jpg", "jpg", kJpegQuality);
    return ok ? 0 : 1;
}
