#pragma once
// Number field of the settings dialog: whole numbers within a range, typed as digits, signs and the decimal
// separator only, at most a given number of characters. A typed value outside the range becomes the nearest
// bound when the field loses the focus, a text that is no number counts as the minimum, and a value set by
// the program is limited at once. Arrow buttons and the up and down keys step by 1.

#include "settings_values.h"

#include <QSpinBox>

namespace zenir {

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    // A field over a setting's range, showing its start value.
    SpinEdit(const SettingRange& range, int max_chars, QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};

} // namespace zenir
