#pragma once
// Command line of zenir-sim.

#include "device.h"
#include "faults.h"
#include "silence.h"

#include <optional>
#include <string>
#include <vector>

namespace zenir::sim {

// Speed and parity the devices listen at. A request that the master sent with other settings reaches them as
// garbage on a real line and gets no answer.
struct LineSetting {
    unsigned baud = 0; // 0: every request is understood
    char parity = 'E'; // 'E', 'N' or 'O'
};

// "19200,E" -> LineSetting; false when malformed.
bool parse_line_setting(const std::string& text, LineSetting& out);

// "ADDR:MODEL[:SLAVES]" -> a device (address 1..247, model 0..255, slaves 0..255); false when malformed.
bool parse_device_spec(const std::string& text, DeviceConfig& out);

// At most this many devices share the simulated line.
constexpr std::size_t kMaxDevices = 16;

struct Options {
    std::vector<DeviceConfig> devices{DeviceConfig{}}; // the devices on the line, 1..kMaxDevices
    FaultConfig faults;
    std::string tty;            // serve this existing tty instead of a new pseudo-terminal
    int tcp_port = -1;          // serve on 127.0.0.1 at this TCP port instead of a line (0: any free port)
    bool mbtcp = false;         // ... speaking Modbus TCP rather than RTU frames over TCP
    std::string link;           // symbolic link made to the line's path
    unsigned baud = 0;          // line speed to emulate; 0 answers at once
    unsigned turnaround_us = 0; // device's own delay before a reply
    bool persist = false;       // keep serving after the master closes the line
    double faults_off_after_s = 0.0;   // faults stop after this many seconds (0: never)
    bool verbose = false;              // log frames to standard error
    std::string log;                   // append every request received to this file, one line of hex each
    std::string fault_log;             // append "<reply number> <faults>" for every reply a fault hit
    std::string gap_log;               // append the master's turnaround before each request, microseconds
    LineSetting line_setting;          // the devices' own speed and parity, as on a real line (0: any)
    std::vector<SilenceRule> silences; // devices that fall silent for a while after the start
    std::vector<std::uint8_t> silence_on_signal; // devices whose silence SIGUSR2 switches on and off
};

struct ParseResult {
    std::optional<Options> options; // nullopt: stop with `message` (help or an error)
    std::string message;
    bool error = false;
};

ParseResult parse_options(const std::vector<std::string>& args);

// The help text.
std::string usage();

} // namespace zenir::sim
