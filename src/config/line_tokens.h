#pragma once
// The tokens of lines 4 to 6 of "config" (the serial component's enumeration names), their entries in the
// dialog's lists and their texts in the status line. The list index of a setting is its enumeration value.

#include "com_port.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zenir {

// Exact, case-sensitive match of an already trimmed token.
std::optional<BaudRate> speed_from_token(const QString& token);
std::optional<Parity> parity_from_token(const QString& token);
std::optional<StopBits> stop_bits_from_token(const QString& token);

QString speed_token(BaudRate rate);     // "br19200"
QString parity_token(Parity parity);    // "paEven"
QString stop_bits_token(StopBits bits); // "sb1"

QString speed_text(BaudRate rate);     // "19200": list entry and status text
QString parity_text(Parity parity);    // "Четный"; odd parity: "Не четный"
QString stop_bits_text(StopBits bits); // "1": list entry and status text

// Entries of the speed, parity and stop-bits lists, in index order. Odd parity's entry is "Нечетный".
QStringList speed_entries();
QStringList parity_entries();
QStringList stop_bits_entries();

// A list index (0-based, -1 = no selection) as a setting; empty when out of the table.
std::optional<BaudRate> speed_at(int index);
std::optional<Parity> parity_at(int index);
std::optional<StopBits> stop_bits_at(int index);

} // namespace zenir
