#include "settings_values.h"

#include "config_file.h"
#include "line_tokens.h"
#include "port_list.h"
#include "runtime_text.h"

namespace zenir {

QString port_name_of(const QString& entry) {
    return trim_controls(entry.toUpper());
}

ReadSettings settings_from_lines(const ConfigLines& lines, const QStringList& ports,
                                 const ConfigValues& in_use) {
    ReadSettings r;
    ConfigValues& v = r.values;

    v.splash = kSplashSeconds.limited(static_cast<std::uint8_t>(lines.splash));
    v.address = kDeviceAddress.limited(lines.address);
    const auto address = static_cast<std::uint8_t>(lines.address);
    r.address_byte =
        kDeviceAddress.limited(address) == address ? address : static_cast<std::uint8_t>(v.address);

    // Port: a whole entry of the list, letter case ignored; otherwise the first entry.
    const QString wanted = upper_ascii(lines.port);
    for (int i = 0; i < ports.size() && !r.port_listed; ++i) {
        if (ports[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            r.port_index = i;
            r.port_listed = true;
        }
    }
    r.port_awaited = !r.port_listed && port_may_return(port_name_of(lines.port));
    if (!r.port_listed && !r.port_awaited && !ports.isEmpty()) r.port_index = 0;
    v.line.port = r.port_awaited      ? port_name_of(lines.port)
                  : r.port_index >= 0 ? port_name_of(ports[r.port_index])
                                      : in_use.line.port;

    r.speed = speed_from_token(trim_controls(lines.speed));
    r.parity = parity_from_token(trim_controls(lines.parity));
    r.stop_bits = stop_bits_from_token(trim_controls(lines.stop_bits));
    v.line.baud = r.speed.value_or(in_use.line.baud);
    v.line.parity = r.parity.value_or(in_use.line.parity);
    v.line.stop_bits = r.stop_bits.value_or(in_use.line.stop_bits);

    // 0 (a missing line) or a few milliseconds would stop the cycle or starve it: the floor holds for the
    // time-out in use too.
    const int timeout = static_cast<std::uint16_t>(lines.timeout);
    v.timeout = kPollTimeoutMs.limited(timeout);
    r.timeout_ms = std::max(timeout, kPollTimeoutMs.minimum);
    return r;
}

} // namespace zenir
