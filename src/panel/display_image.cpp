#include "display_image.h"

#include "panel_scale.h"
#include "panel_scaler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

namespace zenir {

DisplayImage::DisplayImage(QLabel& image, PanelScaler& scaler)
    : QObject(&image), Image1(image), scaler_(scaler) {
    Image1.setAlignment(Qt::AlignCenter);
    Image1.resize(365, 75);
    connect(&scaler, &PanelScaler::rescaled, this, [this] {
        if (!picture_.isNull()) show_picture();
    });
}

void DisplayImage::set_picture(const QImage& picture) {
    picture_ = picture; // shares the published drawing; the renderer draws its next one elsewhere
    show_picture();
}

void DisplayImage::place(QPoint corner) {
    scaler_.place_at(&Image1, corner);
}

void DisplayImage::show_picture() {
    // Drawn in the screen's device pixels: under a system scale factor the toolkit would otherwise resample
    // the picture and blend the dots' edges.
    const double ratio = Image1.devicePixelRatioF();
    QPixmap shown = QPixmap::fromImage(scale_dots(picture_, scaler_.scale(), ratio));
    shown.setDevicePixelRatio(ratio);
    Image1.setPixmap(shown);
    Image1.resize(scaled_up(picture_.size(), scaler_.scale()));
}

void DisplayImage::copy() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!picture_.isNull()) clipboard->setImage(picture_);
}

} // namespace zenir
