/*
 * Chooses the starting scale: a remembered step wins, otherwise the primary screen decides, where
 * 120 dpi is 1.25 and gives 150 %.
 */
#include "scale_setting.h"

#include "panel_scale.h"

#include <QGuiApplication>
#include <QScreen>

namespace zenir {

int initial_scale(int remembered) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int from_screen = nearest_scale_step(screen ? screen->logicalDotsPerInch() / 96.0 : 1.0);
    return valid_scale_step(remembered, from_screen);
}

} // namespace zenir
