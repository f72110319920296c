#pragma once
// What the simulator needs to know about each controller model: display, register map, keypad, clock.

#include <string_view>

namespace zenir::sim {

struct ModelInfo {
    int code;              // model code reported in the identification register
    std::string_view name; // name shown on the display (UTF-8)
    bool graphic;          // 240 x 64 graphic display with a 40 x 8 text layer (model 9)
    int cols;              // character columns (40 for the text layer of model 9)
    int rows;              // character rows (8 for the text layer of model 9)
    int start_reg;         // first input register of the display block
    int block_regs;        // registers in the display block
    bool twenty_keys;      // keypad of 20 keys (models 8 and 9) instead of six
    bool clock;            // real-time clock in holding registers 0-2 (model 10)
};

// Facts of models 1 to 10; nullptr for any other code.
const ModelInfo* model_info(int code);

// Identification register: input register 38.
inline constexpr int kIdentRegister = 38;

// Key numbers of the six-key pads (coil = 24 + key number).
namespace key6 {
inline constexpr int kStart = 0, kStop = 1, kRight = 2, kLeft = 3, kUp = 4, kDown = 5;
}
// Key numbers of the twenty-key pad of models 8 and 9.
namespace key20 {
inline constexpr int kStart = 0, kStop = 1, kLeft = 12, kUp = 14, kDown = 16, kEsc = 17, kRight = 18,
                     kEnter = 19;
}

} // namespace zenir::sim
