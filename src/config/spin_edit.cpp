#include "spin_edit.h"

#include "runtime_text.h"

#include <QLineEdit>
#include <QLocale>

namespace zenir {

SpinEdit::SpinEdit(const SettingRange& range, int max_chars, QWidget* parent) : QSpinBox(parent) {
    setRange(range.minimum, range.maximum);
    setValue(range.initial);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    lineEdit()->setMaxLength(max_chars);
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    const QChar decimal = locale().decimalPoint().front();
    for (QChar c : input)
        if ((c < u'0' || c > u'9') && c != u'+' && c != u'-' && c != decimal) return QValidator::Invalid;
    // Every such text has a value (a non-number counts as the minimum); the range is applied to it at once.
    return QValidator::Acceptable;
}

int SpinEdit::valueFromText(const QString& text) const {
    const auto v = runtime_str_to_int(text);
    return v ? *v : minimum();
}

void SpinEdit::fixup(QString& input) const {
    input = textFromValue(valueFromText(input));
}

} // namespace zenir
