#pragma once
// Small controls of the panel: a key button that shows its key face, and a silver rectangle shape.

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

namespace zenir {

// A push button drawn as its key face: a raised bevel around the face picture, sunken while held down. A flat
// button shows its bevel only while the pointer is over it. It never takes the keyboard focus.
class KeyButton : public QAbstractButton {
    Q_OBJECT
public:
    KeyButton(const QString& name, const QPixmap& face, bool flat, QWidget* parent);
    const QPixmap& face() const { return face_; }
    void set_face(const QPixmap& face) {
        face_ = face;
        update();
    }
    bool flat() const { return flat_; }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QPixmap face_;
    bool flat_;
};

// A rectangle filled silver with a one-pixel black outline.
class ShapeRect : public QWidget {
    Q_OBJECT
public:
    ShapeRect(const QString& name, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace zenir
