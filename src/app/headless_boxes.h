#pragma once
// The message boxes of a run without windows: nothing waits for a click. Each box's text goes to standard
// error at once, and to whoever else listens (the remote panels' page), and the program goes on as the box's
// OK would let it.

#include "message_box.h"

#include <cstdio>
#include <functional>

namespace zenir {

class HeadlessBoxes : public MessageBoxes {
public:
    explicit HeadlessBoxes(std::FILE* err) : err_(err) {}

    void notice(const QString& text, const QString& caption) override;
    void error(const QString& text) override;

    // Each text told, as the box would have shown it.
    std::function<void(const QString&)> on_told;

private:
    void tell(const QString& line, const QString& text);
    std::FILE* err_;
};

} // namespace zenir
