/*
 * Writes the note of an identified device and reads it back with a pattern anchored at both ends,
 * so the wording in both functions must change together.
 */
#include "identification_note.h"

#include <QRegularExpression>

namespace zenir {

QString identification_note(const IdentifiedDevice& device) {
    return QStringLiteral("Опознано ранее: ID=%1, модель %2, ведомых %3")
        .arg(device.address)
        .arg(device.model)
        .arg(device.slaves);
}

std::optional<IdentifiedDevice> parse_identification_note(const QString& text) {
    static const QRegularExpression kNote(
        QStringLiteral("^Опознано ранее: ID=(\\d{1,3}), модель (\\d{1,3}), ведомых (\\d{1,3})$"));
    const QRegularExpressionMatch m = kNote.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int address = m.captured(1).toInt(), model = m.captured(2).toInt(), slaves = m.captured(3).toInt();
    // Three digits reach 999, so the ranges are tested before the casts: model 300 would otherwise
    // turn into 44.
    if (address < 1 || address > 247 || model > 255 || slaves > 255) return std::nullopt;
    return IdentifiedDevice{static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(model),
                            static_cast<std::uint8_t>(slaves)};
}

} // namespace zenir
