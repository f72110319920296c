/*
 * Keeps the panel keys of all four keypads in one constant table and answers each question by
 * walking it from the top. The two searches for a key return a pointer to the first row that fits,
 * or nullptr, and the two yes/no tests stop at the first row that proves them true. PC key codes
 * and key numbers repeat from keypad to keypad (vk::Up stands in four rows), so a PC key names a
 * panel key only together with its keypad, while the button id is unique by itself. Nothing here
 * changes at run time, so the pointers stay valid.
 */
#include "keypad_table.h"

#include "panel_geometry.h"

#include <QtCore/qnamespace.h>

namespace zenir {

namespace {

namespace g = panel_geometry;
using enum Keypad;

// Key numbers follow the coils: ПУСК 0, СТОП 1, right 2, left 3, up 4, down 5 on the six-key pads; on the
// twenty-key pad the button number less 13.
// clang-format off
constexpr std::array<PanelKey, 36> kPanelKeys = {{
//  id               keypad         no. box                             face                        PC keys                               held   help
    {"SpeedButton1",  SixKeys,       0,  g::six_key_box(g::kSixKeys[0]), ":/keys/SpeedButton1.png",  {},                                   false, "ПУСК"},
    {"SpeedButton2",  SixKeys,       1,  g::six_key_box(g::kSixKeys[1]), ":/keys/SpeedButton2.png",  {},                                   false, "СТОП"},
    {"SpeedButton3",  SixKeys,       4,  g::six_key_box(g::kSixKeys[2]), ":/keys/SpeedButton3.png",  {vk::Up},                             false, "вверх"},
    {"SpeedButton4",  SixKeys,       3,  g::six_key_box(g::kSixKeys[3]), ":/keys/SpeedButton4.png",  {vk::Left},                           false, "влево"},
    {"SpeedButton5",  SixKeys,       2,  g::six_key_box(g::kSixKeys[4]), ":/keys/SpeedButton5.png",  {vk::Right},                          false, "вправо"},
    {"SpeedButton6",  SixKeys,       5,  g::six_key_box(g::kSixKeys[5]), ":/keys/SpeedButton6.png",  {vk::Down},                           false, "вниз"},
    {"SpeedButton7",  SixGreyKeys,   0,  g::kImage5Keys[0],              ":/keys/SpeedButton7.png",  {},                                   false, "ПУСК"},
    {"SpeedButton8",  SixGreyKeys,   1,  g::kImage5Keys[1],              ":/keys/SpeedButton8.png",  {},                                   false, "СТОП"},
    {"SpeedButton9",  SixGreyKeys,   3,  g::kImage5Keys[2],              ":/keys/SpeedButton9.png",  {vk::Left},                           false, "влево"},
    {"SpeedButton10", SixGreyKeys,   4,  g::kImage5Keys[3],              ":/keys/SpeedButton10.png", {vk::Up},                             false, "вверх"},
    {"SpeedButton11", SixGreyKeys,   5,  g::kImage5Keys[4],              ":/keys/SpeedButton11.png", {vk::Down},                           false, "вниз"},
    {"SpeedButton12", SixGreyKeys,   2,  g::kImage5Keys[5],              ":/keys/SpeedButton12.png", {vk::Right},                          false, "вправо"},
    {"SpeedButton13", TwentyKeys,    0,  g::kWideStart,                  ":/keys/SpeedButton13.png", {},                                   false, "ПУСК"},
    {"SpeedButton14", TwentyKeys,    1,  g::kWideStop,                   ":/keys/SpeedButton14.png", {},                                   false, "СТОП"},
    {"SpeedButton15", TwentyKeys,    2,  g::wide_key_box(0, 0),          ":/keys/SpeedButton15.png", {vk::Numpad1},                        false, "1"},
    {"SpeedButton16", TwentyKeys,    3,  g::wide_key_box(0, 1),          ":/keys/SpeedButton16.png", {vk::Numpad4},                        false, "4"},
    {"SpeedButton17", TwentyKeys,    4,  g::wide_key_box(0, 2),          ":/keys/SpeedButton17.png", {vk::Numpad7},                        false, "7"},
    {"SpeedButton18", TwentyKeys,    5,  g::wide_key_box(1, 0),          ":/keys/SpeedButton18.png", {vk::Numpad2},                        false, "2"},
    {"SpeedButton19", TwentyKeys,    6,  g::wide_key_box(1, 1),          ":/keys/SpeedButton19.png", {vk::Numpad5},                        false, "5"},
    {"SpeedButton20", TwentyKeys,    7,  g::wide_key_box(1, 2),          ":/keys/SpeedButton20.png", {vk::Numpad8},                        false, "8"},
    {"SpeedButton21", TwentyKeys,    8,  g::wide_key_box(2, 0),          ":/keys/SpeedButton21.png", {vk::Numpad3},                        false, "3"},
    {"SpeedButton22", TwentyKeys,    9,  g::wide_key_box(2, 1),          ":/keys/SpeedButton22.png", {vk::Numpad6},                        false, "6"},
    {"SpeedButton23", TwentyKeys,    10, g::wide_key_box(2, 2),          ":/keys/SpeedButton23.png", {vk::Numpad9},                        false, "9"},
    {"SpeedButton24", TwentyKeys,    11, g::wide_key_box(3, 0),          ":/keys/SpeedButton24.png", {vk::Decimal, vk::Add, vk::Subtract}, false, "+/- и ."},
    {"SpeedButton25", TwentyKeys,    12, g::wide_key_box(3, 1),          ":/keys/SpeedButton25.png", {vk::Left},                           false, "влево"},
    {"SpeedButton26", TwentyKeys,    13, g::wide_key_box(3, 2),          ":/keys/SpeedButton26.png", {vk::Numpad0},                        false, "0"},
    {"SpeedButton27", TwentyKeys,    14, g::wide_key_box(4, 0),          ":/keys/SpeedButton27.png", {vk::Up},                             false, "вверх"},
    {"SpeedButton28", TwentyKeys,    15, g::wide_key_box(4, 1),          ":/keys/SpeedButton28.png", {vk::S},                              true,  "S"},
    {"SpeedButton29", TwentyKeys,    16, g::wide_key_box(4, 2),          ":/keys/SpeedButton29.png", {vk::Down},                           false, "вниз"},
    {"SpeedButton30", TwentyKeys,    17, g::wide_key_box(5, 0),          ":/keys/SpeedButton30.png", {vk::Escape, vk::Back},               false, "ESC"},
    {"SpeedButton31", TwentyKeys,    18, g::wide_key_box(5, 1),          ":/keys/SpeedButton31.png", {vk::Right},                          false, "вправо"},
    {"SpeedButton32", TwentyKeys,    19, g::wide_key_box(5, 2),          ":/keys/SpeedButton32.png", {vk::Return},                         false, "Ввод"},
    {"sbtEV_4",       FourArrowKeys, 4,  {596, 311, 55, 54},             ":/keys/sbtEV_4.png",       {vk::Up},                             false, "вверх"},
    {"sbtEV_2",       FourArrowKeys, 3,  {535, 372, 55, 54},             ":/keys/sbtEV_2.png",       {vk::Left},                           false, "влево"},
    {"sbtEV_1",       FourArrowKeys, 5,  {596, 434, 55, 54},             ":/keys/sbtEV_1.png",       {vk::Down},                           false, "вниз"},
    {"sbtEV_3",       FourArrowKeys, 2,  {657, 372, 55, 54},             ":/keys/sbtEV_3.png",       {vk::Right},                          false, "вправо"},
}};
// clang-format on

} // namespace

// The span views the table itself, with nothing copied. It holds 36 rows grouped by keypad: six,
// six, twenty and four. Moving a row changes the order its readers see, and with it the stacking
// order promised in the header.
std::span<const PanelKey> panel_keys() {
    return kPanelKeys;
}

// Compares the text of the whole id, with upper and lower case distinct, so "SpeedButton1" does
// not stop at the row of "SpeedButton10". No row has an empty id, so an empty one gives nullptr
// like any other unknown name.
const PanelKey* panel_key(std::string_view id) {
    for (const PanelKey& key : kPanelKeys)
        if (id == key.id) return &key;
    return nullptr;
}

// The keypad is compared first, because the same PC key means different coils on different panels.
// vk::Left on SixKeys stops at SpeedButton4, key number 3, coil 24 + 3 = 27; on TwentyKeys it
// stops at SpeedButton25, number 12, coil 36. Code 0 finds nothing: pressed_by refuses it, since 0
// fills the unused places of pc_keys and would otherwise match ПУСК. A key with held set is
// returned like the others, so the caller has to look at that flag before it treats the PC key as
// an ordinary press.
const PanelKey* key_of_pc_key(Keypad keypad, int code) {
    for (const PanelKey& key : kPanelKeys)
        if (key.keypad == keypad && key.pressed_by(code)) return &key;
    return nullptr;
}

// Takes no keypad, so the answer is the same whichever panel is shown: S (83) gives true even
// where the current panel has no such key. Whether it presses something there is for key_of_pc_key
// to tell. The flag in the table decides, so another long-press key needs only its row marked as
// held.
bool is_long_press_key(int code) {
    for (const PanelKey& key : kPanelKeys)
        if (key.held && key.pressed_by(code)) return true;
    return false;
}

// A number counts as a keypad when at least one row belongs to it, so 1 to 4 pass while 0 and 5 do
// not. A new Keypad value is accepted here only once the table has a key for it.
bool is_keypad(std::uint8_t set) {
    // The enum is turned into its number for the comparison, so an unchecked value is never
    // treated as a Keypad.
    for (const PanelKey& key : kPanelKeys)
        if (static_cast<std::uint8_t>(key.keypad) == set) return true;
    return false;
}

} // namespace zenir
