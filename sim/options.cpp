#include "options.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <map>

namespace zenir::sim {
namespace {

bool to_unsigned(const std::string& s, unsigned long max, unsigned long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out <= max;
}

bool to_double(const std::string& s, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && out >= lo && out <= hi;
}

} // namespace

bool parse_line_setting(const std::string& text, LineSetting& out) {
    const auto comma = text.find(',');
    if (comma == std::string::npos || comma + 2 != text.size()) return false;
    unsigned long baud = 0;
    if (!to_unsigned(text.substr(0, comma), 10000000, baud) || baud == 0) return false;
    const char parity = text.back();
    if (parity != 'E' && parity != 'N' && parity != 'O') return false;
    out = {static_cast<unsigned>(baud), parity};
    return true;
}

std::string usage() {
    return "usage: zenir-sim [options]\n"
           "Simulated Zenir controller: a Modbus RTU slave on a new pseudo-terminal. The first line on\n"
           "standard output is the path of the line's terminal side.\n"
           "\n"
           "Devices:\n"
           "  --model N                model code 1..10 (0 and 11..255 identify only)   [1]\n"
           "  --address A              device address 1..247                             [1]\n"
           "  --slaves N               slave units reported at identification 0..255     [0]\n"
           "  --second-address A       a second device on the same line at address A\n"
           "  --second-model N         its model code                                    [1]\n"
           "  --second-slaves N        its slave units                                   [0]\n"
           "  --static                 freeze living content (counter, chart, clock)\n"
           "  --chart-period S         model 9 chart changes every S seconds             [5]\n"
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
           "  --garbage-every N        send --garbage-bytes K random bytes instead      [16]\n"
           "  --exception-every N      give an exception reply instead of every Nth\n"
           "  --exception-code C       its exception code                                [4]\n"
           "  --close-after N          close the line after N requests (over TCP: close the\n"
           "                           connection and take the next one, again after N more)\n"
           "  --faults-off-after-s S   stop all faults S seconds after the start\n"
           "  SIGUSR1 turns all faults off and on again.\n";
}

ParseResult parse_options(const std::vector<std::string>& args) {
    Options o;
    DeviceConfig second;
    bool has_second = false;
    ParseResult r;
    auto fail = [&r](std::string msg) {
        r.message = std::move(msg);
        r.error = true;
        return r;
    };
    using Setter = std::function<bool(const std::string&)>;
    auto uint_to = [](auto& field, unsigned long max) {
        return Setter([&field, max](const std::string& v) {
            unsigned long x = 0;
            if (!to_unsigned(v, max, x)) return false;
            field = static_cast<std::remove_reference_t<decltype(field)>>(x);
            return true;
        });
    };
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
    auto text_to = [](std::string& field) {
        return Setter([&field](const std::string& v) {
            field = v;
            return !v.empty();
        });
    };
    auto tcp_to = [&o, &uint_to](bool mbtcp) {
        return Setter([&o, mbtcp, set = uint_to(o.tcp_port, 65535)](const std::string& v) {
            o.mbtcp = mbtcp;
            return set(v);
        });
    };
    DeviceConfig& first = o.devices.front();
    FaultConfig& f = o.faults;
    const std::map<std::string, Setter> valued = {
        {"--model", uint_to(first.model, 255)},
        {"--address", address_to(first.address)},
        {"--slaves", uint_to(first.slaves, 255)},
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
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
            has_value = true;
        }
        if (name == "--help" || name == "-h") {
            r.message = usage();
            return r;
        }
        if (name == "--static")
            o.devices.front().frozen = second.frozen = true;
        else if (name == "--persist")
            o.persist = true;
        else if (name == "--verbose")
            o.verbose = true;
        else if (auto it = valued.find(name); it != valued.end()) {
            if (!has_value) {
                if (i + 1 >= args.size()) return fail(name + " needs a value");
                value = args[++i];
            }
            if (!it->second(value)) return fail("bad value for " + name + ": " + value);
        } else {
            return fail("unknown option: " + args[i] + "\n" + usage());
        }
    }
    if (o.line_setting.baud && (!o.tty.empty() || o.tcp_port >= 0))
        return fail("--line-setting needs the simulator's own pseudo-terminal");
    if (o.tcp_port >= 0 && (!o.tty.empty() || !o.link.empty()))
        return fail("--tcp and --mbtcp serve no line: --tty and --link do not go with them");
    second.chart_period_s = first.chart_period_s;
    if (has_second) {
        if (second.address == first.address) return fail("--second-address must differ from --address");
        o.devices.push_back(second);
    }
    r.options = std::move(o);
    return r;
}

} // namespace zenir::sim
