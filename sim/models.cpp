/*
 * Holds the fixed table of controller models and looks up a row by model code.
 */
#include "models.h"

#include <array>

namespace zenir::sim {
namespace {

using namespace std::string_view_literals;

// Rows must stay in code order without gaps, because model_info() takes row code - 1. On the
// character displays a register holds two characters: 20 x 4 gives 40 registers.
constexpr std::array<ModelInfo, 10> kModels = {{
    {1, "ТАРЛОН"sv, false, 16, 2, 39, 16, false, false},
    {2, "ВОРСА"sv, false, 16, 2, 39, 16, false, false},
    {3, "БРИКС"sv, false, 16, 2, 39, 16, false, false},
    {4, "РЛ"sv, false, 16, 2, 39, 16, false, false},
    {5, "ТАРЛОН 2"sv, false, 20, 4, 39, 40, false, false},
    {6, "КАСКАР"sv, false, 16, 2, 39, 16, false, false},
    {7, "БРИКС 2"sv, false, 20, 4, 39, 40, false, false},
    {8, "БРИКС 3"sv, false, 20, 4, 39, 40, true, false},
    {9, "БРИКС 4"sv, true, 40, 8, 38, 121, true, false},
    {10, "ЭВРАН"sv, false, 16, 2, 39, 16, false, true},
}};

} // namespace

const ModelInfo* model_info(int code) {
    if (code < 1 || code > 10) return nullptr;
    return &kModels[static_cast<std::size_t>(code - 1)];
}

} // namespace zenir::sim
