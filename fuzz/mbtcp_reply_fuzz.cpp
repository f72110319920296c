// Fuzzes the reply path of the Modbus TCP link: any byte stream from the network, split anywhere, through the
// MBAP translation into the poll cycle's receive and check. Raw bytes are mixed with well-formed MBAP replies
// to the request in flight (whole, split, with another transaction identifier or unit, with surplus), with
// time-outs, key presses and lost connections, so identification and every later step are reached.
//
// Input: byte 0 picks the model the identification reports; then operations, each an opcode byte and an
// argument byte.
#include "crc.h"
#include "fake_port.h"
#include "fuzz_check.h"
#include "net_queue.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zenir;
using namespace zenir::test;

namespace {

// The network link's input side as the poll cycle reads it, without the socket.
class QueuePort : public ComPort {
public:
    QueuePort() : queue(NetFraming::Mbap) {}
    void open() override {}
    void close() override {}
    bool connected() const override { return true; }
    void write(const std::uint8_t* data, int count) override {
        last_request.assign(data, data + count);
        sent = queue.outgoing(data, count);
        ++requests;
    }
    int read(std::uint8_t* buffer, int count) override { return queue.read(buffer, count); }
    int input_count() override { return queue.waiting(); }

    NetQueue queue;
    Bytes last_request, sent;
    long requests = 0;
};

struct Input {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    Bytes take(std::size_t n) {
        n = std::min(n, size - at);
        Bytes b(data + at, data + at + n);
        at += n;
        return b;
    }
};

// The good RTU reply to a request.
Bytes good_reply(const Bytes& request, std::uint8_t model) {
    if (request.size() < 6) return {};
    const std::uint8_t dev = request[0];
    switch (request[1]) {
    case 0x04:
        if (request[3] == 38 && request[5] == 1) return ident_reply(dev, 0, model);
        return display_reply(dev, request[5] * 2);
    case 0x0F:
        return ack_reply(dev, 0x0F, request[3], request[5]);
    case 0x03:
        return clock_reply(dev, {24, 5, 17, 14, 30, 0});
    case 0x10:
        return ack_reply(dev, 0x10, 0, 3);
    }
    return {};
}

// Its MBAP form with a given transaction identifier.
Bytes mbap_of(const Bytes& rtu, std::uint16_t id) {
    if (rtu.size() < 4) return {};
    const auto length = static_cast<std::uint16_t>(rtu.size() - 2);
    Bytes f{static_cast<std::uint8_t>(id >> 8),     static_cast<std::uint8_t>(id),    0, 0,
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    f.insert(f.end(), rtu.begin(), rtu.end() - 2);
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    KeyQueue keys;
    QueuePort port;
    RecordingHooks hooks;
    PollCycle cycle(keys, port, hooks);
    LinkState& s = cycle.state();
    hooks.state = &s;
    hooks.keys = &keys;
    s.dev_id = 1;
    keys.settle_address(1);
    s.status_text = QStringLiteral("ID=1, MBTCP:127.0.0.1:502");
    const std::uint8_t model = static_cast<std::uint8_t>(in.byte() % 12);
    cycle.Processing();

    // Bytes from the connection, and the receive event the link raises for them.
    auto arrive = [&](const Bytes& bytes) {
        const long stray_before = port.queue.codec().stray_replies();
        const int added = port.queue.incoming(bytes.data(), static_cast<int>(bytes.size()));
        FUZZ_CHECK(added >= 0 && port.queue.waiting() <= MbapCodec::kMaxLength + 2);
        FUZZ_CHECK(port.queue.codec().stray_replies() >= stray_before);
        if (added > 0) {
            // What reaches the cycle is one whole RTU frame with a good CRC.
            const auto queued = port.queue.queued();
            FUZZ_CHECK(queued.size() >= 4 && crc16_modbus(queued.data(), queued.size()) == 0);
            cycle.BComPort1RxChar(port.queue.waiting());
        }
    };

    int ops = 0;
    while (in.more() && ++ops < 4096) {
        const std::uint8_t op = in.byte();
        const std::uint8_t arg = in.byte();
        const std::uint16_t id = port.queue.codec().transaction();
        switch (op % 8) {
        case 0:
        case 1: // raw bytes from the network
            arrive(in.take(arg));
            break;
        case 2: { // the reply to the request in flight, maybe spoilt, whole or split
            Bytes rtu = good_reply(port.last_request, model);
            std::uint16_t reply_id = id;
            if (arg & 1) reply_id = static_cast<std::uint16_t>(id - 1 - in.byte() % 3); // a late or stray one
            if ((arg & 2) && !rtu.empty()) rtu[0] = static_cast<std::uint8_t>(rtu[0] + 1); // another unit
            Bytes frame = mbap_of(rtu, reply_id);
            if (arg & 4) frame.push_back(in.byte()); // surplus
            const std::size_t cut = (arg & 8) && !frame.empty() ? in.byte() % frame.size() : frame.size();
            arrive(Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut)));
            arrive(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(cut), frame.end()));
            break;
        }
        case 3: // the reply time-out
            if (hooks.timer_running) cycle.Timer1Timer();
            break;
        case 4: // a key press
            keys.push_key(static_cast<std::uint8_t>(24 + arg % 24));
            break;
        case 5: // the connection is lost and made again
            port.queue.reset();
            break;
        case 6: // F9
            keys.push_clock_sync();
            hooks.pc.year = 2025, hooks.pc.month = arg % 12 + 1u, hooks.pc.day = 1;
            break;
        case 7: // a reply of an earlier request alone is never taken
            if (port.queue.waiting() == 0 && port.queue.codec().pending_bytes() == 0) {
                const Bytes stale =
                    mbap_of(good_reply(port.last_request, model), static_cast<std::uint16_t>(id - 1));
                port.queue.incoming(stale.data(), static_cast<int>(stale.size()));
                FUZZ_CHECK(port.queue.waiting() == 0 || stale.empty());
            }
            break;
        }
        // Every request goes out as one MBAP frame: header, unit, PDU, no CRC.
        if (!port.sent.empty()) {
            FUZZ_CHECK(port.sent.size() == port.last_request.size() + 4);
            FUZZ_CHECK(port.sent[6] == port.last_request[0]);
        }
    }
    return 0;
}
