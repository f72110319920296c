// Fuzzes the reply path: any byte stream, split anywhere, into the receive and check of every step of the poll
// cycle, for every model, mixed with time-outs, key presses, F9 and address changes.
#include "fake_port.h"

#include <cstddef>
#include <cstdint>

using namespace zenir;
using namespace zenir::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    PollState s;
    FakePort port;
    RecordingHooks hooks;
    hooks.state = &s;
    hooks.port = &port;
    PollCycle cycle(s, port, hooks);
    s.dev_id = s.next_dev_id = 1;
    port.open();
    cycle.Processing();
    // Start from an identified model now and then, so that every cycle shape is reached.
    const std::uint8_t model = data[0] % 12;
    if (model != 0) {
        port.feed(ident_reply(1, data[0] >> 4, model));
        cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
    }
    std::size_t at = 1;
    while (at + 1 < size) {
        const std::uint8_t op = data[at++];
        const std::size_t len = std::min<std::size_t>(data[at++], size - at);
        switch (op % 6) {
        case 0:
        case 1: // bytes arrive; the receive event reports what is waiting
            port.feed(Bytes(data + at, data + at + len));
            at += len;
            cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
            break;
        case 2: cycle.Timer1Timer(); break;
        case 3:
            if (!s.key_pending) s.key_pending = 1, s.key_coil = 24 + op % 20, s.key_count = 1, s.key_bits[0] = 1;
            break;
        case 4: s.rtc_sync = 1; break;
        case 5:
            s.next_dev_id = static_cast<std::uint8_t>(1 + op % 2);
            s.id_change = 1;
            break;
        }
        if (s.poll_step < 0 || s.poll_step > 12) __builtin_trap();
        if (s.model > 10) __builtin_trap();
    }
    return 0;
}
