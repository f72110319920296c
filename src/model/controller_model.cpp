/*
 * Looks up the rows of a compile-time table of ten models. A row's position is its code less one,
 * and lookups run both ways on that rule: controller_model goes from a code to its row,
 * caption_text from a row back to its index. Rows must therefore stay in code order without gaps.
 * The table has static storage, so pointers and spans into it stay valid for the whole run.
 */
#include "controller_model.h"

#include <QString>
#include <array>

namespace zenir {

namespace {

using enum DisplayKind;
using enum Keypad;

// clang-format off
constexpr std::array<ControllerModel, 10> kModels = {{
//   code caption                                  display    text      canvas      pitch drop bytes reg keypad        clock  picture
    {1,  "Дистанционный экран. ЗЕНИР - Тарлон",   Character, {16, 2},  {365, 75},  38, 2,  32,  39, SixKeys,       false, "Image2"},
    {2,  "Дистанционный экран. ЗЕНИР - Ворса",    Character, {16, 2},  {365, 75},  38, 2,  32,  39, SixKeys,       false, "Image2"},
    {3,  "Дистанционный экран. ЗЕНИР - Брикс",    Character, {16, 2},  {365, 75},  38, 2,  32,  39, SixKeys,       false, "Image2"},
    {4,  "Дистанционный экран. ЗЕНИР - РЛ",       Character, {16, 2},  {365, 75},  38, 2,  32,  39, SixKeys,       false, "Image2"},
    {5,  "Дистанционный экран. ЗЕНИР - Тарлон 2", Character, {20, 4},  {457, 143}, 36, 0,  80,  39, SixKeys,       false, "Image3"},
    {6,  "Дистанционный экран. Каскар",           Character, {16, 2},  {365, 75},  38, 2,  32,  39, SixKeys,       false, "Image2"},
    {7,  "Дистанционный экран. ЗЕНИР - Брикс 2",  Character, {20, 4},  {457, 143}, 36, 0,  80,  39, SixGreyKeys,   false, "Image5"},
    {8,  "Дистанционный экран. ЗЕНИР - Брикс 3",  Character, {20, 4},  {457, 143}, 36, 0,  80,  39, TwentyKeys,    false, "Image7"},
    {9,  "Дистанционный экран. ЗЕНИР - Брикс 4",  Graphic,   {40, 8},  {480, 128}, 0,  0,  242, 38, TwentyKeys,    false, "Image8"},
    {10, "Дистанционный экран. ЗЕНИР - Эвран",    Character, {16, 2},  {365, 73},  36, 0,  32,  39, FourArrowKeys, true,  "Image9"},
}};
// clang-format on

} // namespace

const ControllerModel* controller_model(std::uint8_t code) {
    // Code 0 is turned away before the subtraction, which would otherwise give an index of -1.
    // Code 10 is the last one served and gives kModels[9].
    if (code < 1 || code > kModels.size()) return nullptr;
    return &kModels[code - 1];
}

std::span<const ControllerModel> controller_models() {
    return kModels;
}

const QString& caption_text(const ControllerModel& row) {
    // The lambda runs once, on the first call, and later calls return references to the same
    // strings. Only the row's code is used, so it must lie in 1 to 10.
    static const std::array<QString, kModels.size()> texts = [] {
        std::array<QString, kModels.size()> t;
        for (std::size_t k = 0; k < kModels.size(); ++k)
            t[k] = QString::fromUtf8(kModels[k].caption);
        return t;
    }();
    return texts[static_cast<std::size_t>(row.code - 1)]; // the row of code c is kModels[c - 1]
}

} // namespace zenir
