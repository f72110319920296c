/*
 * Builds the key buttons from the keypad table and connects their clicks, and the long-press
 * timer, to the key input. buttons_ pairs each button with its table entry, which show_keypad and
 * move_keys use to find the keys of one keypad.
 */
#include "keypad_view.h"

#include "panel_scaler.h"
#include "panel_widgets.h"

#include <QPainter>

namespace zenir {

namespace {

// A key face among the compiled-in pictures; a plain grey key stands in while the artwork is missing.
QPixmap load_key_face(const PanelKey& key) {
    QPixmap pix(QString::fromLatin1(key.face));
    if (!pix.isNull()) return pix;
    QPixmap plain(key.box.size() - QSize(1, 1));
    plain.fill(QColor(200, 200, 200));
    QPainter p(&plain);
    p.setPen(QColor(96, 96, 96));
    p.drawRect(plain.rect().adjusted(2, 2, -3, -3));
    return plain;
}

} // namespace

KeypadView::KeypadView(QWidget& window, PanelScaler& scaler)
    : QObject(&window), window_(window), scaler_(scaler), input_(queue_, Timer3) {
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(1500);
    Timer3.setSingleShot(true);
    connect(&Timer3, &QTimer::timeout, this, [this] { input_.Timer3Timer(); });
}

void KeypadView::add_buttons(bool over_display) {
    for (const PanelKey& key : panel_keys()) {
        // Qt stacks later siblings on top, so the moment of each call decides what these buttons
        // cover.
        if (lies_over_display(key.keypad) != over_display) continue;
        const QPixmap face = load_key_face(key);
        auto* button = new KeyButton(QLatin1String(key.id), face, flat_keys(key.keypad), &window_);
        scaler_.show_face(button, face.toImage());
        scaler_.place(button, key.box);
        button->setVisible(key.keypad == kStartKeypad);
        // The connection and buttons_ keep pointers to table entries, so the table must outlive
        // them.
        connect(button, &KeyButton::clicked, this, [this, k = &key] { input_.press(*k); });
        buttons_.emplace_back(&key, button);
    }
}

void KeypadView::show_keypad(std::uint8_t set) {
    // An unknown number leaves the present keypad showing instead of hiding every button.
    if (!is_keypad(set)) return;
    for (const auto& [key, button] : buttons_)
        button->setVisible(static_cast<std::uint8_t>(key->keypad) == set);
}

// Places are matched in the order the buttons were added; given two places, a keypad of three keys
// keeps its third where it was.
void KeypadView::move_keys(Keypad keypad, std::span<const QPoint> places) {
    std::size_t i = 0;
    for (const auto& [key, button] : buttons_)
        if (key->keypad == keypad && i < places.size())
            scaler_.place(button, QRect(places[i++], scaler_.box(button).size()));
}

} // namespace zenir
