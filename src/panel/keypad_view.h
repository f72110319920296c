#pragma once
// The keypad on the panel: one key button per row of the keypad table, showing its face at its box, and the
// producer side of the key queue. A click or a PC key presses a key through KeyInput; the poll cycle takes
// the key write from the queue.

#include "key_input.h"
#include "key_queue.h"
#include "keypad_table.h"

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <span>
#include <vector>

class QWidget;

namespace zenir {

class KeyButton;
class PanelScaler;

class KeypadView : public QObject {
    Q_OBJECT
public:
    KeypadView(QWidget& window, PanelScaler& scaler);

    KeyQueue& queue() { return queue_; }
    KeyInput& input() { return input_; }

    // Creates the buttons of the keys that lie over the display, or of those beneath it: the window stacks
    // its controls in the order they are created.
    void add_buttons(bool over_display);
    // Shows the keys of keypad `set` (1 to 4) and hides every other key button; other values change nothing.
    void show_keypad(std::uint8_t set);
    // Moves the keys of a keypad to `places`, in the table's order; their sizes stay.
    void move_keys(Keypad keypad, std::span<const QPoint> places);

    // The long press of S: 1500 ms, single shot.
    QTimer Timer3;

private:
    QWidget& window_;
    PanelScaler& scaler_;
    KeyQueue queue_;
    KeyInput input_;
    std::vector<std::pair<const PanelKey*, KeyButton*>> buttons_;
};

} // namespace zenir
