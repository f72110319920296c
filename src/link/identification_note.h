#pragma once
// The note that begins every traffic log file: one line for each device identified at that moment, with its
// model and its slave units, so that a file played back alone (the older part of the log rolled over and
// gone, or the log started with the monitor's button while the line was already running) knows its devices
// from its first line:
//   2026-12-15 08:40:00.000 -- Опознано ранее: ID=1, модель 5, ведомых 0
// It is a line of the log's events ("--"), which a reader that does not know the note passes over.

#include <QString>
#include <cstdint>
#include <optional>

namespace zenir {

// A device as its identification left it: the address, the model code and the number of slave units.
struct IdentifiedDevice {
    std::uint8_t address = 0;
    std::uint8_t model = 0;
    std::uint8_t slaves = 0;
    friend bool operator==(const IdentifiedDevice&, const IdentifiedDevice&) = default;
};

// The text of a note line, after "-- ".
QString identification_note(const IdentifiedDevice& device);
// The device of an event's text; nullopt when the text is no such note.
std::optional<IdentifiedDevice> parse_identification_note(const QString& text);

} // namespace zenir
