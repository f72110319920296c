#pragma once
// The display image Image1 over the display window of the panel picture: the last published drawing of the
// display canvas, its dots enlarged to the panel's scale in whole device pixels. The display copy puts the
// drawing itself on the clipboard.

#include <QImage>
#include <QObject>
#include <QPoint>

class QLabel;
class QWidget;

namespace zenir {

class PanelScaler;

class DisplayImage : public QObject {
    Q_OBJECT
public:
    // `image` is the label that shows the drawing, already created in its place in the stacking order.
    DisplayImage(QLabel& image, PanelScaler& scaler);

    // Takes a copy of the drawing and sizes the image to it.
    void set_picture(const QImage& picture);
    // Only the top-left corner moves; the size follows the drawing.
    void place(QPoint corner);
    // Puts the drawing on the clipboard; before the first drawing the clipboard is left empty.
    void copy() const;

private:
    void show_picture();

    QLabel& Image1;
    PanelScaler& scaler_;
    QImage picture_;
};

} // namespace zenir
