/*
 * Turns the command line into one checked set of options. A table maps each option that takes a
 * value to a setter, which parses the text and stores it in a local variable; the loop over the
 * arguments only finds names and values and calls the setters. Rules that involve several options
 * wait until all arguments are read, so the order of options does not matter to them. The options
 * are handed over only when every check has passed.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace zenir::sim {
namespace {

// The whole text must be a decimal number: from_chars takes no sign or leading space here, and p
// == end refuses a tail, so "-1", "12x" and "" all fail. A number above max may already have been
// stored in out, which is why callers pass a local variable.
bool to_unsigned(const std::string& s, unsigned long max, unsigned long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out <= max;
}

// The end pointer must reach the end of the text, so "0.5s" fails. NaN fails too, because both
// comparisons with it are false. The result goes into out before the range check, so out has
// changed even when false is returned.
bool to_double(const std::string& s, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && out >= lo && out <= hi;
}

} // namespace

// Splits at the colons and checks every part before touching out: "5:9:2" gives address 5, model 9
// and 2 slave units, "5:9" gives 0 units. An empty part, as in "5:", is refused by the number
// check. The frozen flag and the chart period are not part of the text; parse_options() fills them
// in.
bool parse_device_spec(const std::string& text, DeviceConfig& out) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const auto at = text.find(':', from);
        // Without a further colon, at - from exceeds what is left of the text, and substr() then
        // takes the rest.
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return false;
    unsigned long address = 0, model = 0, slaves = 0;
    if (!to_unsigned(parts[0], 247, address) || address < 1 || !to_unsigned(parts[1], 255, model) ||
        (parts.size() == 3 && !to_unsigned(parts[2], 255, slaves)))
        return false;
    out.address = static_cast<std::uint8_t>(address);
    out.model = static_cast<int>(model);
    out.slaves = static_cast<std::uint8_t>(slaves);
    return true;
}

bool parse_line_setting(const std::string& text, LineSetting& out) {
    const auto comma = text.find(',');
    // Exactly one character may follow the first comma: in "19200,E" the comma is at 5 and the
    // size is 7.
    if (comma == std::string::npos || comma + 2 != text.size()) return false;
    unsigned long baud = 0;
    // Zero is refused because parse_options() reads a baud of 0 as no line setting given.
    if (!to_unsigned(text.substr(0, comma), 10000000, baud) || baud == 0) return false;
    const char parity = text.back();
    if (parity != 'E' && parity != 'N' && parity != 'O') return false;
    out = {static_cast<unsigned>(baud), parity};
    return true;
}

// Printed for --help and appended to the message about an unknown option. The defaults in brackets
// are plain text that repeats the initial values in DeviceConfig and FaultConfig, so a change
// there has to be made here as well.
std::string usage() {
    return "usage: zenir-sim [options]\n"
           "Simulated Zenir controller: a Modbus RTU slave on a new pseudo-terminal. The first line on\n"
           "standard output is the path of the line's terminal side.\n"
           "\n"
           "Devices:\n"
           "  --model N                model code 1..10 (0 and 11..255 identify only)   [1]\n"
           "  --address A              device address 1..247                             [1]\n"
           "  --slaves N               slave units reported at identification 0..255     [0]\n"
           "  --device A:N[:S]         a device at address A, model N, S slave units [0];\n"
           "                           repeatable, up to 16 devices on the line (a device given by\n"
           "                           --address/--model/--slaves as well comes first)\n"
           "  --second-address A       a further device at address A (as --device A:N:S)\n"
           "  --second-model N         its model code                                    [1]\n"
           "  --second-slaves N        its slave units                                   [0]\n"
           "  --static                 freeze living content (counter, chart, clock)\n"
           "  --chart-period S         model 9 chart changes every S seconds             [5]\n"
           "  --silence A:T[:D]        device A sends nothing from T seconds after the start, for D\n"
           "                           seconds or (without D) for good; repeatable\n"
           "  --silence-on-signal A[,A...]\n"
           "                           SIGUSR2 silences these devices and brings them back in turn\n"
           "Line:\n"
           "  --tty PATH               serve an existing tty instead of a new pseudo-terminal\n"
           "  --link PATH              make a symbolic link PATH to the line's path\n"
           "  --tcp PORT               serve RTU frames over TCP on 127.0.0.1:PORT instead (0: any\n"
           "                           free port); the first line out is the program's entry TCP:...\n"
           "  --mbtcp PORT             serve Modbus TCP on 127.0.0.1:PORT (entry MBTCP:...)\n"
           "  --baud N                 pace bytes as on a line of N bit/s, 11 bits a character\n"
           "  --turnaround-us N        delay before each reply, microseconds\n"
           "  --persist                keep serving after the master closes the line\n"
           "  --line-setting B,P       behave like a real line at B bit/s and parity P (E, N or O): a\n"
           "                           request sent at another speed or parity arrives as garbage and\n"
           "                           gets no answer (read from the pseudo-terminal's settings; a\n"
           "                           pseudo-terminal keeps odd parity apart, even and none look alike)\n"
           "  --verbose                log requests and replies to standard error\n"
           "  --log FILE               append each request received to FILE, one line of hex\n"
           "  --fault-log FILE         append \"N fault...\" to FILE for every Nth reply a fault hit\n"
           "  --gap-log FILE           append to FILE, per request that follows a reply, the\n"
           "                           microseconds from the reply's last byte to the request\n"
           "Faults (N counts replies; 0 = off):\n"
           "  --drop-every N           give no answer to every Nth reply\n"
           "  --drop-share P           give no answer at random, probability P (0..1)\n"
           "  --seed S                 seed of the random faults                         [1]\n"
           "  --bad-crc-every N        corrupt the CRC of every Nth reply (Modbus TCP: the\n"
           "                           transaction identifier)\n"
           "  --wrong-address-every N  answer every Nth from the next address\n"
           "  --surplus-every N        append --surplus-bytes K bytes to every Nth reply [2]\n"
           "  --late-every N           send every Nth reply --late-ms M later            [200]\n"
           "  --late-address A         send every reply of the device at A --late-ms later\n"
           "  --garbage-every N        send --garbage-bytes K random bytes instead      [16]\n"
           "  --exception-every N      give an exception reply instead of every Nth\n"
           "  --exception-code C       its exception code                                [4]\n"
           "  --close-after N          close the line after N requests (over TCP: close the\n"
           "                           connection and take the next one, again after N more)\n"
           "  --faults-off-after-s S   stop all faults S seconds after the start\n"
           "  SIGUSR1 turns all faults off and on again.\n"
           "  SIGUSR2 silences the devices of --silence-on-signal and brings them back in turn.\n";
}

// There are three outcomes: options set on success, a message without the error flag for help, and
// a message with the flag for a failure. Parsing stops at the first failure, so a half-changed
// local variable never reaches the caller.
ParseResult parse_options(const std::vector<std::string>& args) {
    Options o;
    DeviceConfig first, second;
    bool has_second = false;
    bool first_given = false; // --address, --model or --slaves named the first device
    bool frozen = false;
    std::vector<DeviceConfig> listed; // --device, in the order given
    ParseResult r;
    auto fail = [&r](std::string msg) {
        r.message = std::move(msg);
        r.error = true;
        return r;
    };
    using Setter = std::function<bool(const std::string&)>;
    // Builds a setter for any unsigned or integer field. The number is checked as unsigned long
    // before the cast, so 256 for a one-byte field is refused instead of wrapping to 0; max must
    // therefore fit the field's type. The setter holds a reference to the field and must not
    // outlive this call.
    auto uint_to = [](auto& field, unsigned long max) {
        return Setter([&field, max](const std::string& v) {
            unsigned long x = 0;
            if (!to_unsigned(v, max, x)) return false;
            field = static_cast<std::remove_reference_t<decltype(field)>>(x);
            return true;
        });
    };
    // Address 0 is refused, which leaves 0 free to mean "not given" for --late-address.
    auto address_to = [](std::uint8_t& field) {
        return Setter([&field](const std::string& v) {
            unsigned long x = 0;
            if (!to_unsigned(v, 247, x) || x < 1) return false;
            field = static_cast<std::uint8_t>(x);
            return true;
        });
    };
    auto double_to = [](double& field, double lo, double hi) {
        return Setter([&field, lo, hi](const std::string& v) { return to_double(v, lo, hi, field); });
    };
    // An empty value such as "--tty=" is refused, since the checks below take an empty text as the
    // option not being given.
    auto text_to = [](std::string& field) {
        return Setter([&field](const std::string& v) {
            field = v;
            return !v.empty();
        });
    };
    // Both TCP options write the same port field, so when both are given the last one decides the
    // port and the protocol.
    auto tcp_to = [&o, &uint_to](bool mbtcp) {
        return Setter([&o, mbtcp, set = uint_to(o.tcp_port, 65535)](const std::string& v) {
            o.mbtcp = mbtcp;
            return set(v);
        });
    };
    // Notes that the first device was described explicitly. A failed value resets the flag, but
    // parsing ends then anyway.
    auto first_to = [&first_given](Setter set) {
        return Setter([&first_given, set](const std::string& v) { return first_given = set(v); });
    };
    FaultConfig& f = o.faults;
    // Options listed here need a value; those without one are compared by name in the loop. The
    // setters refer to o, first, second and listed, so these must stay in place while the table is
    // in use.
    const std::map<std::string, Setter> valued = {
        {"--model", first_to(uint_to(first.model, 255))},
        {"--address", first_to(address_to(first.address))},
        {"--slaves", first_to(uint_to(first.slaves, 255))},
        {"--device", Setter([&listed](const std::string& v) {
             // Starts from the defaults for each --device, so nothing carries over from the one
             // before.
             DeviceConfig d;
             if (!parse_device_spec(v, d)) return false;
             listed.push_back(d);
             return true;
         })},
        {"--silence", Setter([&o](const std::string& v) {
             SilenceRule r;
             if (!parse_silence_rule(v, r)) return false;
             o.silences.push_back(r);
             return true;
         })},
        {"--silence-on-signal",
         Setter([&o](const std::string& v) { return parse_address_list(v, o.silence_on_signal); })},
        {"--second-address",
         Setter([&](const std::string& v) { return has_second = address_to(second.address)(v); })},
        {"--second-model", uint_to(second.model, 255)},
        {"--second-slaves", uint_to(second.slaves, 255)},
        {"--chart-period", uint_to(first.chart_period_s, 3600)},
        {"--tty", text_to(o.tty)},
        {"--link", text_to(o.link)},
        {"--tcp", tcp_to(false)},
        {"--mbtcp", tcp_to(true)},
        {"--log", text_to(o.log)},
        {"--fault-log", text_to(o.fault_log)},
        {"--gap-log", text_to(o.gap_log)},
        {"--baud", uint_to(o.baud, 10000000)},
        {"--turnaround-us", uint_to(o.turnaround_us, 10000000)},
        {"--drop-every", uint_to(f.drop_every, 1000000000)},
        {"--drop-share", double_to(f.drop_share, 0.0, 1.0)},
        {"--seed", uint_to(f.seed, ~0ul)},
        {"--bad-crc-every", uint_to(f.bad_crc_every, 1000000000)},
        {"--wrong-address-every", uint_to(f.wrong_address_every, 1000000000)},
        {"--surplus-every", uint_to(f.surplus_every, 1000000000)},
        {"--surplus-bytes", uint_to(f.surplus_bytes, 250)},
        {"--late-every", uint_to(f.late_every, 1000000000)},
        {"--late-ms", uint_to(f.late_ms, 600000)},
        {"--late-address", address_to(f.late_address)},
        {"--garbage-every", uint_to(f.garbage_every, 1000000000)},
        {"--garbage-bytes", uint_to(f.garbage_bytes, 4096)},
        {"--exception-every", uint_to(f.exception_every, 1000000000)},
        {"--exception-code", uint_to(f.exception_code, 255)},
        {"--close-after", uint_to(f.close_after, 1000000000)},
        {"--faults-off-after-s", double_to(o.faults_off_after_s, 0.0, 1e9)},
        {"--line-setting",
         Setter([&o](const std::string& v) { return parse_line_setting(v, o.line_setting); })},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool has_value = false;
        // Accepts "--model=9" beside "--model 9". The split is at the first equals sign, so a
        // value may contain further ones, and only names starting with two dashes are split.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            has_value = true;
        }
        // Help ends parsing at once: later arguments are not looked at and the combined checks are
        // skipped, but an error in an earlier argument is reported first.
        if (name == "--help" || name == "-h") {
            r.message = usage();
            return r;
        }
        if (name == "--static")
            frozen = true;
        else if (name == "--persist")
            o.persist = true;
        else if (name == "--verbose")
            o.verbose = true;
        else if (auto it = valued.find(name); it != valued.end()) {
            if (!has_value) {
                // Advancing i consumes the value, so the loop does not take it for the next
                // option.
                if (i + 1 >= args.size()) return fail(name + " needs a value");
                value = args[++i];
            }
            if (!it->second(value)) return fail("bad value for " + name + ": " + value);
        } else {
            return fail("unknown option: " + args[i] + "\n" + usage());
        }
    }
    // Port 0 is a valid request for any free port, so only a negative port means that TCP was not
    // chosen.
    if (o.line_setting.baud && (!o.tty.empty() || o.tcp_port >= 0))
        return fail("--line-setting needs the simulator's own pseudo-terminal");
    if (o.tcp_port >= 0 && (!o.tty.empty() || !o.link.empty()))
        return fail("--tcp and --mbtcp serve no line: --tty and --link do not go with them");
    // The devices on the line: the one of --address/--model/--slaves (unless only --device ones are given),
    // the --device ones, then the one of --second-*.
    o.devices.clear();
    // With no device options at all this gives the default device, address 1 and model 1.
    // "--device 5:9" alone gives only address 5, while "--model 3 --device 5:9" gives addresses 1
    // and 5.
    if (first_given || listed.empty()) o.devices.push_back(first);
    o.devices.insert(o.devices.end(), listed.begin(), listed.end());
    // Only --second-address adds this device; its default address of 1 would collide with that of
    // the default first device.
    if (has_second) o.devices.push_back(second);
    if (o.devices.size() > kMaxDevices) return fail("at most 16 devices share the line");
    for (std::size_t i = 0; i < o.devices.size(); ++i) {
        // Both settings apply to the whole line. The chart period is kept in first even when that
        // device is not on the line, and setting it does not mark the first device as given.
        o.devices[i].frozen = frozen;
        o.devices[i].chart_period_s = first.chart_period_s;
        // Comparing with the earlier devices covers each pair once. Line::device() returns the
        // first match, so a second device at the same address would never be reached.
        for (std::size_t j = 0; j < i; ++j)
            if (o.devices[j].address == o.devices[i].address)
                return fail("two devices at address " + std::to_string(o.devices[i].address));
    }
    // Used once the device list is complete, so "--silence" may stand before the "--device" it
    // names.
    auto on_line = [&o](std::uint8_t address) {
        return std::any_of(o.devices.begin(), o.devices.end(),
                           [address](const DeviceConfig& d) { return d.address == address; });
    };
    for (const auto& rule : o.silences)
        if (!on_line(rule.address))
            return fail("--silence: no device at address " + std::to_string(rule.address));
    if (f.late_address != 0 && !on_line(f.late_address))
        return fail("--late-address: no device at address " + std::to_string(f.late_address));
    for (const auto address : o.silence_on_signal)
        if (!on_line(address))
            return fail("--silence-on-signal: no device at address " + std::to_string(address));
    // Must stay last: f, on_line and the setters all refer to o, which is moved from here.
    r.options = std::move(o);
    return r;
}

} // namespace zenir::sim
