// The compiled-in pictures: each one decodes with the size the window layout relies on, the bitmaps
// are stored the way the drawing code expects, and the display windows carry the empty-display colour. The
// panels and the key faces are those of the layouts and the keypad table.
#include "keypad_table.h"
#include "panel_layout.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Picture {
    QString path;
    QSize size;
};

std::vector<Picture> all_pictures() {
    std::vector<Picture> list = {
        {":/strip/Image6.bmp", zenir::kStripSize},
        {":/lostlink/Image4.bmp", {510, 147}},
        {":/splash/splash.jpg", {800, 250}},
    };
    for (const zenir::PanelLayout& layout : zenir::panel_layouts())
        list.push_back({QLatin1String(layout.resource), layout.client});
    for (const zenir::PanelKey& key : zenir::panel_keys())
        list.push_back({QLatin1String(key.face), zenir::key_face_size(key)});
    return list;
}

TEST(Artwork, EveryPictureDecodesWithItsSize) {
    for (const Picture& p : all_pictures()) {
        const QImage img(p.path);
        ASSERT_FALSE(img.isNull()) << qPrintable(p.path);
        EXPECT_EQ(img.size(), p.size) << qPrintable(p.path);
    }
}

TEST(Artwork, BitmapsAreUncompressed24Bit) {
    for (const char* path : {":/panels/Image8.bmp", ":/strip/Image6.bmp", ":/lostlink/Image4.bmp"}) {
        QFile f(QString::fromLatin1(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        const QByteArray head = f.read(54);
        ASSERT_EQ(head.size(), 54) << path;
        EXPECT_EQ(head.left(2), QByteArray("BM")) << path;
        EXPECT_EQ(qFromLittleEndian<quint16>(head.constData() + 28), 24) << path; // bits per pixel
        EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 30), 0u) << path; // BI_RGB
        EXPECT_EQ(qFromLittleEndian<qint32>(head.constData() + 18), QImage(path).width()) << path;
    }
}

TEST(Artwork, StripIsKeyedOnMagenta) {
    const QImage strip(QStringLiteral(":/strip/Image6.bmp"));
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.pixelColor(0, strip.height() - 1), QColor(255, 0, 255));
    // The icons and key names are drawn over the background, not all of it is transparent.
    EXPECT_NE(strip.pixelColor(11, 10), QColor(255, 0, 255));
    EXPECT_NE(strip.pixelColor(80, 10), QColor(255, 0, 255));
    EXPECT_NE(strip.pixelColor(104, 10), QColor(255, 0, 255));
    EXPECT_NE(strip.pixelColor(127, 10), QColor(255, 0, 255));
}

bool near(const QColor& c, const QColor& want, int tolerance) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

// The display window of each panel picture lies under the lost-link frame's box of its layout: the field
// fills the box and nothing of it shows around the box.
TEST(Artwork, DisplayWindowIsEmptyDisplayColourInsideTheLostLinkFrame) {
    const QColor green(200, 210, 0);
    for (const zenir::PanelLayout& layout : zenir::panel_layouts()) {
        const char* path = layout.resource;
        const QRect frame = layout.lost_frame;
        const QImage img(QString::fromLatin1(path));
        ASSERT_FALSE(img.isNull()) << path;
        const QPoint c = frame.center();
        EXPECT_TRUE(near(img.pixelColor(c), green, 6))
            << path << " centre " << qPrintable(img.pixelColor(c).name());
        // Corners of the box, a few pixels in, are the same field.
        for (const QPoint p : {frame.topLeft() + QPoint(3, 3), frame.bottomRight() - QPoint(3, 3)})
            EXPECT_TRUE(near(img.pixelColor(p), green, 12)) << path << " at " << p.x() << "," << p.y();
        // Nothing of the field shows around the lost-link frame's box.
        const QRect ring = frame.adjusted(-1, -1, 1, 1);
        for (int x = ring.left(); x <= ring.right(); ++x)
            for (int y : {ring.top(), ring.bottom()})
                EXPECT_FALSE(near(img.pixelColor(x, y), green, 40)) << path << " at " << x << "," << y;
        for (int y = ring.top(); y <= ring.bottom(); ++y)
            for (int x : {ring.left(), ring.right()})
                EXPECT_FALSE(near(img.pixelColor(x, y), green, 40)) << path << " at " << x << "," << y;
    }
}

// The status line and the slave line are drawn over the top rows of the panel: on the pictures whose name
// plate lies there, those rows are plain, whatever the lines' length.
TEST(Artwork, NamePlateLeavesTheLinesBandPlain) {
    for (const char* path : {":/panels/Image2.jpg", ":/panels/Image3.jpg", ":/panels/Image5.jpg"}) {
        const QImage img(QString::fromLatin1(path));
        ASSERT_FALSE(img.isNull()) << path;
        const QRect band(13, 7, img.width() - 33,
                         16); // below the panel's edge, down to the slave line's foot
        const QColor plain = img.pixelColor(band.topLeft());
        int marked = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                marked += !near(img.pixelColor(x, y), plain, 16);
        EXPECT_EQ(marked, 0) << path;
    }
}

TEST(Artwork, LostLinkFrameIsUniformGreen) {
    const QImage img(QStringLiteral(":/lostlink/Image4.bmp"));
    ASSERT_FALSE(img.isNull());
    const QColor green(90, 131, 71);
    int off = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            off += img.pixelColor(x, y) != green;
    EXPECT_EQ(off, 0);
}

} // namespace
