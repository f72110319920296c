#pragma once
// The seven settings as values: their ranges and start values, and what the seven lines of "config" mean.
// Lines 3 to 6 are the line's settings as a port opens with them (LineSettings), held as one value.

#include "address_policy.h"
#include "com_port.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace zenir {

struct ConfigLines;

// A number setting: the range the settings window allows and the value it starts with.
struct SettingRange {
    int minimum;
    int maximum;
    int initial;
    constexpr int limited(int value) const { return std::clamp(value, minimum, maximum); }
};

inline constexpr SettingRange kSplashSeconds{1, 15, 5};
inline constexpr SettingRange kDeviceAddress{kFirstDeviceAddress, kLastDeviceAddress, 1};
inline constexpr SettingRange kPollTimeoutMs{50, 1500, 100};

// The seven settings, in the order of the file's lines.
struct ConfigValues {
    int splash = kSplashSeconds.initial; // splash time in seconds
    int address = kDeviceAddress.initial;
    // Lines 3 to 6: the port entry (none named yet) and the character frame the port opens with.
    LineSettings line{.port = {}};
    int timeout = kPollTimeoutMs.initial; // reply time-out in ms
};

// The file's lines as settings.
struct ReadSettings {
    // As the settings window shows them: numbers limited to their ranges; a line that matches nothing leaves
    // the setting in use.
    ConfigValues values;
    // The device address polled: the file's number cut to one byte (the window shows it limited). A byte
    // outside 1..247 (0 is the broadcast address every device acts on, 248..255 are reserved) gives the
    // address as the window shows it.
    std::uint8_t address_byte = 0;
    // The reply time-out put into use: the file's number cut to two bytes and at least 50 ms. Above the
    // window's 1500 ms it is taken as it is: long replies at low speeds need it.
    int timeout_ms = kPollTimeoutMs.initial;
    // Index of the port in the list: the entry the file names (letter case ignored), otherwise the first;
    // -1 for an empty list, which keeps the port in use.
    int port_index = -1;
    bool port_listed = false; // the file names an entry of the list
    // The file names a USB adapter's port that is not listed (not plugged in): it stays the port in use and
    // is waited for, instead of the first entry, so that another device is not polled in its place.
    bool port_awaited = false;
    // The line tokens that matched; the status line leaves the part of one that did not empty.
    std::optional<BaudRate> speed;
    std::optional<Parity> parity;
    std::optional<StopBits> stop_bits;
};

// Reads the seven lines against the port list (entries as the settings window lists them) and the settings
// in use. Lines 1 and 7 go through one byte and two bytes before they are limited, as the window's fields
// take them.
ReadSettings settings_from_lines(const ConfigLines& lines, const QStringList& ports,
                                 const ConfigValues& in_use);

// A port entry as the serial component takes it: upper case, codes 0 to 32 removed at both ends.
QString port_name_of(const QString& entry);

} // namespace zenir
