#pragma once
// A short decimal number as Latin-1 text held in place, so that a text made of several numbers (the window
// caption, the slave line, the clock texts, built again with every reply) is put together with
// QStringBuilder in a single allocation.

#include <QLatin1String>
#include <charconv>

namespace zenir {

class DecimalText {
public:
    // v in decimal, with leading zeros up to min_digits digits.
    explicit DecimalText(unsigned v, int min_digits = 1) {
        char digits[10];
        const int len = static_cast<int>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
        while (n_ + len < min_digits && n_ < kMaxZeros)
            buf_[n_++] = '0';
        for (int k = 0; k < len; ++k)
            buf_[n_++] = digits[k];
    }
    QLatin1String text() const { return QLatin1String(buf_, n_); }

private:
    static constexpr int kMaxZeros = 8;
    char buf_[10 + kMaxZeros];
    int n_ = 0;
};

} // namespace zenir
