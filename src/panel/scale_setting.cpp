#include "scale_setting.h"

#include "panel_scale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace zenir {

namespace {

const QString kScaleKey = QStringLiteral("panel/scale");

QSettings user_settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zenir-screen"),
                     QStringLiteral("zenir-screen"));
}

} // namespace

int initial_scale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int from_screen = nearest_scale_step(screen ? screen->logicalDotsPerInch() / 96.0 : 1.0);
    return valid_scale_step(user_settings().value(kScaleKey, 0).toInt(), from_screen);
}

void remember_scale(int percent) {
    QSettings settings = user_settings();
    settings.setValue(kScaleKey, percent);
}

} // namespace zenir
