#pragma once
// The panel at its scale: every control is placed, sized, lettered and pictured on the unscaled panel, and
// the scaler shows it at the scale in use (100, 150, 200 or 300 %). The window keeps its top-left corner.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QLabel;
class QWidget;

namespace zenir {

class KeyButton;

class PanelScaler : public QObject {
    Q_OBJECT
public:
    explicit PanelScaler(QWidget& window);

    int scale() const { return scale_; }
    // The unscaled client area.
    QSize client() const { return client_; }
    void set_client_size(QSize size);

    // Places a control at its box on the unscaled panel, or only its top-left corner (a label that sizes
    // itself to its text, the display); the scaled place follows.
    void place(QWidget* w, const QRect& box);
    void place_at(QWidget* w, QPoint corner);
    // The control's box on the unscaled panel.
    QRect box(QWidget* w) const { return boxes_.value(w); }
    // A hidden label of the panel, bold, with its character height on the unscaled panel; a fitted one sizes
    // itself to its text.
    QLabel* add_label(const QString& name, int pixel_height, const QColor& colour, bool fitted);
    // Pictures resampled smoothly at the scale: panel pictures and the lost-link frame, key faces. A
    // picture's pixmap at a scale is made once and shared by every panel that shows the same picture.
    void show_picture(QLabel* label, const QImage& picture);
    void show_face(KeyButton* button, const QImage& face);

    // Sets a scale step; other values change nothing.
    void set_scale(int percent);
    // A scale chosen by the user: set, reported by chosen(), and the window moved the least distance onto its
    // screen. A step whose panel does not fit the screen's available area is not offered and changes nothing.
    void choose_scale(int percent);
    // Whether the panel at `percent`, with the window's frame when it has one, fits its screen's available
    // area. 100 % always counts as fitting.
    bool fits_screen(int percent) const;
    // A larger panel may not fit at the scale in use: the largest step that fits is taken, not remembered;
    // then the window is moved onto its screen.
    void fit_screen();
    // Moves the window the least distance that puts it wholly on its screen's available area.
    void keep_on_screen();
    // Shows every control again at the scale in use (also after a change of the screen's scale factor).
    void repaint();

signals:
    // Drawn at a new scale: whatever draws its own pictures (display, strip) draws them again.
    void rescaled(int percent);
    void chosen(int percent);

private:
    QWidget& window_;
    int scale_ = 100;
    QSize client_;
    QHash<QWidget*, QRect> boxes_;
    QHash<QWidget*, QPoint> corners_;
    QHash<QWidget*, int> font_px_;
    std::vector<QLabel*> fitted_;
    QHash<QLabel*, QImage> pictures_;
    QHash<KeyButton*, QImage> faces_;
};

// Font of the program's labels: bold "MS Sans Serif" with the given character height in pixels; where that
// face is missing the system's sans-serif stands in.
QFont panel_font(int pixel_height, bool bold = true);

} // namespace zenir
