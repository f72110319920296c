/*
 * Alters good replies on their way to the line according to the configured counters. Each reply
 * passes a fixed sequence: a drop or garbage ends it, while the remaining faults build on one
 * another in the same frame. Two counters run: requests decide when the line closes, non-empty
 * replies decide which faults hit.
 */
#include "faults.h"

namespace zenir::sim {

bool FaultConfig::any() const {
    return drop_every || drop_share > 0 || bad_crc_every || wrong_address_every || surplus_every ||
           late_every || late_address || garbage_every || exception_every;
}

FaultInjector::FaultInjector(FaultConfig config) : config_(config), rng_(config.seed) {}

Emission FaultInjector::apply(Frame reply) {
    Emission out;
    ++requests_;
    // Empty replies and switched-off faults count here too, and close stays set on later requests
    // until restart_close_count().
    out.close = config_.close_after > 0 && requests_ >= config_.close_after;
    if (reply.empty()) return out;
    const unsigned long n = ++replies_;
    // The random draw happens for every reply, so a seed gives the same pattern whatever the other knobs do.
    const bool drop_random = std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < config_.drop_share;
    // Checked after the counter and the draw, so switching faults off does not shift the pattern
    // that follows.
    if (!enabled_) {
        out.bytes = std::move(reply);
        return out;
    }
    auto applied = [&out](const char* name) {
        if (!out.faults.empty()) out.faults += ' ';
        out.faults += name;
    };
    if (hits(config_.drop_every, n) || drop_random) {
        applied("drop");
        return out;
    }
    if (hits(config_.garbage_every, n)) {
        applied("garbage");
        out.bytes.resize(config_.garbage_bytes);
        for (auto& b : out.bytes)
            b = static_cast<std::uint8_t>(rng_());
        return out;
    }
    if (hits(config_.exception_every, n)) {
        applied("exception");
        // Function 0x03 becomes 0x83; the frame is now 5 bytes with its CRC, and the faults below
        // work on it.
        reply = {reply[0], static_cast<std::uint8_t>(reply[1] | 0x80),
                 static_cast<std::uint8_t>(config_.exception_code)};
        append_crc(reply);
    }
    if (hits(config_.wrong_address_every, n)) {
        applied("wrong-address");
        reply.resize(reply.size() - 2);
        reply[0] = static_cast<std::uint8_t>(reply[0] >= 247 ? 1 : reply[0] + 1);
        append_crc(reply);
    }
    if (hits(config_.bad_crc_every, n)) {
        applied("bad-crc");
        // Comes after the steps that append a fresh CRC, which would otherwise undo the damage.
        reply.back() ^= 0xFF;
    }
    if (hits(config_.surplus_every, n)) {
        applied("surplus");
        for (unsigned i = 0; i < config_.surplus_bytes; ++i)
            reply.push_back(static_cast<std::uint8_t>(0xA5 + i));
    }
    if (hits(config_.late_every, n) || (config_.late_address != 0 && reply[0] == config_.late_address)) {
        applied("late");
        out.delay = std::chrono::milliseconds(config_.late_ms);
    }
    out.bytes = std::move(reply);
    return out;
}

} // namespace zenir::sim
