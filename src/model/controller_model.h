#pragma once
// The controller models the program serves, one row per model: everything the poll cycle, the display, the
// keypad and the panel ask about a model. Adding a model is one row here, its panel picture and the picture's
// layout (src/panel/panel_layout.cpp).

#include <QSize>
#include <QString>
#include <cstdint>
#include <span>

namespace zenir {

enum class DisplayKind {
    Character, // rows of 5 x 8 dot characters
    Graphic,   // 240 x 64 dots with a text layer, fetched in ten pages
};

// Keypad of a panel. The value is the keypad set of the key buttons (SpeedButton1..32, sbtEV_1..4).
enum class Keypad : std::uint8_t {
    SixKeys = 1,      // SpeedButton1..6: ПУСК, СТОП and four arrows on the blue panels
    SixGreyKeys = 2,  // SpeedButton7..12: the same keys on the grey panel
    TwentyKeys = 3,   // SpeedButton13..32: the twenty-key pad
    FourArrowKeys = 4 // sbtEV_1..4: the four round arrow keys
};

struct ControllerModel {
    std::uint8_t code;           // model code of the identification reply
    const char* caption;         // window caption (UTF-8) before ". ID=<address>"
    DisplayKind display;         //
    QSize text;                  // characters per row x rows (the text layer's on the graphic display)
    QSize canvas;                // display canvas in pixels
    int row_pitch;               // character displays: pixels from one text row to the next
    int eighth_drop;             // character displays: extra pixels above the eighth dot row
    std::uint8_t reply_bytes;    // data bytes of a display read (the display block)
    std::uint8_t start_register; // first input register of the display block
    Keypad keypad;               //
    bool clock;                  // real-time clock, read every cycle and set on F9
    const char* picture;         // panel picture, the object name "Image2" .. "Image9"

    bool graphic() const { return display == DisplayKind::Graphic; }
    bool has_clock() const { return clock; }
    bool twenty_keys() const { return keypad == Keypad::TwentyKeys; }
    // The twenty-key pad written as single coils (model 8); on the graphic display it travels as a key mask.
    bool twenty_key_coils() const { return twenty_keys() && !graphic(); }
};

// The row of a model code; nullptr for a code that is not served (0 = not yet identified).
const ControllerModel* controller_model(std::uint8_t code);

// Every served model, in code order.
std::span<const ControllerModel> controller_models();

// The caption of a row of the table, decoded from UTF-8 once (every identification takes it again).
const QString& caption_text(const ControllerModel& row);

} // namespace zenir
