// The one rule for the addresses the panels of a line show: which address a panel may show, and the next free
// address that PageUp, PageDown and Ctrl+N offer.

#include "address_policy.h"

#include <gtest/gtest.h>
#include <set>

using namespace zenir;

namespace {

using Addresses = std::vector<std::uint8_t>;

TEST(AddressPolicy, RefusesAnAddressShownAlreadyOrOutOfRangeOrASeventeenthPanel) {
    Addresses sixteen;
    for (std::uint8_t a = 1; a <= 16; ++a)
        sixteen.push_back(a);
    struct Case {
        std::uint8_t address;
        Addresses shown;
        const char* refusal; // nullptr: a panel may open
    };
    const Case cases[] = {
        {2, {1}, nullptr},
        {247, {1, 2, 3}, nullptr},
        {1, {1}, "Устройство с адресом 1 уже показано"},
        {9, {1, 9, 4}, "Устройство с адресом 9 уже показано"},
        {0, {1}, "Адрес устройства: от 1 до 247"},
        {248, {1}, "Адрес устройства: от 1 до 247"},
        {17, sixteen, "Показано наибольшее число устройств: 16"},
        {17, Addresses(sixteen.begin(), sixteen.end() - 1), nullptr},
        {5, {}, nullptr}, // a panel readdressed when it is the only one
    };
    for (const Case& c : cases)
        EXPECT_EQ(address_refusal(c.address, c.shown), QString::fromUtf8(c.refusal ? c.refusal : ""))
            << int(c.address);
}

TEST(AddressPolicy, TheNextFreeAddressGoesRoundAndStepsOverTakenOnes) {
    const std::set<std::uint8_t> taken{1, 2, 5, 246, 247};
    const std::function<bool(std::uint8_t)> is_taken = [&](std::uint8_t a) { return taken.count(a) != 0; };
    struct Case {
        std::uint8_t from;
        int step;
        bool with_taken;
        std::uint8_t next;
    };
    const Case cases[] = {
        {247, +1, false, 1}, {1, -1, false, 247}, {9, +1, false, 10}, {9, -1, false, 8},
        {245, +1, true, 3},  {3, -1, true, 245},  {4, +1, true, 6},   {6, -1, true, 4},
        {2, +1, true, 3},    {2, -1, true, 245},  {246, +1, true, 3}, {246, -1, true, 245},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            next_free_address(c.from, c.step, c.with_taken ? is_taken : std::function<bool(std::uint8_t)>()),
            c.next)
            << int(c.from) << " step " << c.step;
}

TEST(AddressPolicy, WithEveryAddressTakenTheSearchEndsWhereItBegan) {
    for (const int step : {+1, -1})
        EXPECT_EQ(next_free_address(100, step, [](std::uint8_t) { return true; }), 100) << step;
}

} // namespace
