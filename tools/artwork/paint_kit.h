// Drawing primitives shared by every picture of the panel artwork.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace zenir::art {

// Colour of an empty display window; the display canvas starts with the same colour.
inline const QColor kDisplayGreen(200, 210, 0);

// Colours named by the panel descriptions.
inline const QColor kBrandBlue(0, 117, 197);
inline const QColor kPanelGrey(222, 222, 214);
inline const QColor kBandGrey(135, 140, 146);
inline const QColor kLightPanel(223, 222, 215);
inline const QColor kSurround(134, 140, 145);
inline const QColor kMetalPlate(206, 211, 208);
inline const QColor kLostLinkGreen(90, 131, 71);
inline const QColor kStripMagenta(255, 0, 255);

// The top rows of a panel picture where the window draws its status line and slave line: they stay plain,
// so the name plate starts below them.
inline constexpr int kLinesBandHeight = 24;

enum class Arrow { Up, Down, Left, Right };

// DejaVu Sans at a pixel size; `bold` picks the bold face.
QFont sans(int pixel_size, bool bold = true, bool condensed = false);

// A fresh opaque picture filled with `fill`.
QImage blank(int width, int height, const QColor& fill);

// Panel surface: `base` with a faint vertical gradient, lighter at the top.
void fill_surface(QPainter& p, const QRectF& r, const QColor& base, qreal radius = 0);

// A recessed display window: dark bezel around `window`, then the window itself as a plain field.
void draw_display_window(QPainter& p, const QRect& window, int bezel, const QColor& bezel_colour);

// A key well under a key button: a shaded recess a little larger than `box`, then a plain white
// square exactly on `box`.
void draw_key_square(QPainter& p, const QRect& box, const QColor& backing);

// A grey circular key with a black outline, centred on `centre`.
void draw_round_key(QPainter& p, const QPointF& centre, qreal radius);

// A bevelled key: light upper-left edges, dark lower-right edges around a coloured face.
// Returns the face rectangle inside the bevel.
QRectF draw_bevel_key(QPainter& p, const QRectF& r, const QColor& face, qreal bevel);

// A solid arrow centred in `r`, pointing in `dir`.
void draw_arrow(QPainter& p, const QRectF& r, Arrow dir, const QColor& colour);

// Text in `r` with a one-pixel highlight below-right, as if engraved into the panel.
void draw_engraved_text(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
                        const QColor& colour, const QColor& highlight);

// Text with a solid outline of `outline_width` pixels in `outline`.
void draw_outlined_text(QPainter& p, const QRectF& r, int flags, const QString& text, const QFont& font,
                        const QColor& colour, const QColor& outline, int outline_width = 1);

// Six-armed snowflake sign centred on `c`.
void draw_snowflake(QPainter& p, const QPointF& c, qreal radius, const QColor& colour, qreal width);

// Round indicator lamp (unlit red) in a chrome ring.
void draw_lamp(QPainter& p, const QPointF& c, qreal radius);

// Cross-head screw.
void draw_screw(QPainter& p, const QPointF& c, qreal radius);

// Neutral abstract maker's mark: a rounded square with three rising bars, fitted into `r`.
void draw_logo(QPainter& p, const QRectF& r, const QColor& colour, const QColor& accent,
               const QColor& bars = Qt::white);

// Soft drop shadow of a rounded rectangle.
void draw_shadow(QPainter& p, const QRectF& r, qreal radius, int spread, int alpha);

} // namespace zenir::art
