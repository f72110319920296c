#pragma once
// The one hand-over from the operator panel to the poll cycle: the key write waiting to be sent (a coil
// write, or on the graphic display the key mask), the slave unit selected, and the two requests a key makes
// of the cycle, another device address and setting the controller's clock. The panel queues, the cycle
// sends and retires.

#include <array>
#include <cstdint>

namespace zenir {

struct KeyQueue {
    std::uint8_t key_pending = 0; // a coil write is queued; no other key press is taken meanwhile
    std::uint8_t key_sent = 0;
    std::uint8_t key_coil = 0;
    std::uint8_t key_count = 0;
    std::array<std::uint8_t, 3> key_bits{}; // the coil values; on the graphic display the 24-bit key mask
    std::uint8_t key_mask_sent = 0;         // the mask write in flight carries a key
    std::uint8_t slave_cur = 0;             // selected unit: 0 the master, 1.. the slave units
    std::uint8_t next_dev_id = 0;           // the address to poll from the next cycle on
    std::uint8_t id_change = 0;             // next_dev_id waits for the cycle's end
    std::uint8_t rtc_sync = 0;              // write the PC clock into the controller at the next clock step

    // Forgets a queued coil write (identification, address change, new settings).
    void drop_key() {
        key_pending = 0;
        key_sent = 0;
    }
};

} // namespace zenir
