#pragma once
// What a bus scan tries: the port, the line settings in the order they are tried, and the address range;
// how long one address is waited for; and the texts of a found device.

#include "com_port.h"

#include <QString>
#include <optional>
#include <vector>

namespace zenir {

// One speed and parity to try.
struct LineSetting {
    BaudRate baud = BaudRate::br19200;
    Parity parity = Parity::paEven;
    bool operator==(const LineSetting&) const = default;
};

// Extra wait per address beyond the reply time: the device's own turnaround and a USB adapter's latency.
inline constexpr int kScanMarginMs = 20;

struct ScanPlan {
    QString port;
    std::vector<LineSetting> lines; // tried in this order; an address found once is not asked again
    StopBits stop_bits = StopBits::sb1;
    int first_address = 1;
    int last_address = 247;
    int margin_ms = kScanMarginMs;
    // False for a link whose far end sets the line itself (a network link to a gateway): the port's speed,
    // parity and stop bits are left alone and the addresses are asked once, not once per line setting.
    bool line_settings_apply = true;
};

// A link without a line speed of its own is waited for this long per address, plus the margin.
inline constexpr int kUnpacedReplyMs = 100;
// The first address asked over a network link also waits for the connection, which is made in the
// background and carries the request as soon as it is up; from then on it is waited for as any other.
inline constexpr int kConnectionWaitMs = 3000;

// True when the port entry names a link whose line settings the program sets (a serial port); false for a
// network entry (TCP:, MBTCP:), whose far end keeps its own line.
bool line_settings_apply_to(const QString& port);

// A controller that answered the identification request.
struct FoundDevice {
    std::uint8_t address = 0;
    std::uint8_t model = 0;
    std::uint8_t slaves = 0;
    LineSetting line;
    StopBits stop_bits = StopBits::sb1;
    int reply_ms = 0;
    QString network_entry; // the network link it was found over; empty on a serial line
};

// How long one address is waited for: the 8-byte request and the 7-byte identification reply on the wire at
// 11 bits a character, rounded up to whole milliseconds, plus the margin.
int scan_wait_ms(BaudRate baud, int margin_ms);
// How long one address is waited for at a line setting of the plan.
int scan_wait_ms(const ScanPlan& plan, const LineSetting& line);

// Every speed of the speed table with even, none and odd parity, in that order.
std::vector<LineSetting> all_line_settings();

// "8E1": data bits, parity letter, stop bits.
QString framing_text(Parity parity, StopBits stop_bits);

// "address 17: model 5 (<model name>), 19200 8E1, slaves 0, 12 ms".
QString found_device_text(const FoundDevice& device, const QString& model_name);

// Command-line forms. Speeds: "all" or a comma-separated list of speed-table values; parities: "all" or one
// or more of E, N, O (comma-separated); addresses: "A-B" or "A" within 1..247. Empty when malformed.
std::optional<std::vector<BaudRate>> parse_speed_list(const QString& text);
std::optional<std::vector<Parity>> parse_parity_list(const QString& text);
std::optional<std::pair<int, int>> parse_address_range(const QString& text);

// Every speed with every parity, speed by speed.
std::vector<LineSetting> combine(const std::vector<BaudRate>& speeds, const std::vector<Parity>& parities);

} // namespace zenir
