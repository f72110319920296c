#pragma once
// Devices taken off the line for a while: a device that is silent sends nothing at all, as a controller
// that was switched off or cut from the line. Silence comes from a schedule (from some seconds after the
// start, for some seconds or for good) and from a switch that a signal flips for a named set of devices.

#include <cstdint>
#include <string>
#include <vector>

namespace zenir::sim {

struct SilenceRule {
    std::uint8_t address = 1;
    double after_s = 0.0; // silent from this many seconds after the start
    double for_s = 0.0;   // for this long; 0: for good
};

// "ADDR:AFTER_S[:FOR_S]" -> SilenceRule; false when malformed.
bool parse_silence_rule(const std::string& text, SilenceRule& out);
// "ADDR[,ADDR...]" -> addresses 1..247; false when malformed.
bool parse_address_list(const std::string& text, std::vector<std::uint8_t>& out);

class SilenceSchedule {
public:
    SilenceSchedule() = default;
    SilenceSchedule(std::vector<SilenceRule> rules, std::vector<std::uint8_t> switched);

    // Whether the device at `address` is silent `elapsed_s` seconds after the start.
    bool silent(std::uint8_t address, double elapsed_s) const;
    // Flips the silence of the devices named for the switch.
    void toggle() { switched_on_ = !switched_on_; }
    bool switched_on() const { return switched_on_; }

private:
    std::vector<SilenceRule> rules_;
    std::vector<std::uint8_t> switched_;
    bool switched_on_ = false;
};

} // namespace zenir::sim
