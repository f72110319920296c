#pragma once
// Fault injection on the replies of the simulated line.

#include "rtu.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

namespace zenir::sim {

// Every "every" knob counts the replies the devices give (requests to other addresses do not count):
// with N > 0 the fault hits replies N, 2N, 3N, ... A value of 0 turns the knob off.
struct FaultConfig {
    unsigned drop_every = 0;          // no answer at all
    double drop_share = 0.0;          // no answer, at random with this probability (0..1)
    unsigned bad_crc_every = 0;       // the CRC's high byte is inverted
    unsigned wrong_address_every = 0; // a good frame from the next address (address + 1, 247 -> 1)
    unsigned surplus_every = 0;       // surplus_bytes extra bytes after a good reply
    unsigned surplus_bytes = 2;
    unsigned late_every = 0; // the reply leaves late_ms later than it would
    unsigned late_ms = 200;
    std::uint8_t late_address = 0; // every reply of the device at this address leaves late_ms later (0: none)
    unsigned garbage_every = 0;    // garbage_bytes random bytes instead of the reply
    unsigned garbage_bytes = 16;
    unsigned exception_every = 0; // a good exception reply instead of the answer
    unsigned exception_code = 4;  // its exception code (4: device failure)
    unsigned close_after = 0;     // the line is closed after this many requests have been answered or dropped
    std::uint64_t seed = 1;       // random source of drop_share and garbage

    bool any() const;
};

// What goes on the line for one request.
struct Emission {
    Frame bytes;                        // empty: nothing is sent
    std::chrono::milliseconds delay{0}; // extra wait before the first byte
    bool close = false;                 // close the line after sending
    std::string faults;                 // the faults applied, by their option names ("drop", "bad-crc", ...)
};

class FaultInjector {
public:
    explicit FaultInjector(FaultConfig config = {});

    // Turns the faults of the reply given to a request addressed to one of the devices. `reply` may be
    // empty (a device that gives no answer); it still counts as a request for close_after.
    Emission apply(Frame reply);

    void set_enabled(bool on) { enabled_ = on; }
    // A new connection: close_after counts its requests from the start again.
    void restart_close_count() { requests_ = 0; }
    bool enabled() const { return enabled_; }
    const FaultConfig& config() const { return config_; }
    unsigned long replies() const { return replies_; }

private:
    static bool hits(unsigned every, unsigned long n) { return every > 0 && n % every == 0; }

    FaultConfig config_;
    bool enabled_ = true;
    unsigned long requests_ = 0;
    unsigned long replies_ = 0;
    std::mt19937_64 rng_;
};

} // namespace zenir::sim
