#pragma once
// Message boxes that record what the program would show instead of showing it: notices as
// "caption: text", errors as their text.

#include "message_box.h"

#include <QStringList>

namespace zenir::test {

class RecordedBoxes : public MessageBoxes {
public:
    void notice(const QString& text, const QString& caption) override { notices << caption + ": " + text; }
    void error(const QString& text) override { errors << text; }
    QStringList notices, errors;
};

} // namespace zenir::test
