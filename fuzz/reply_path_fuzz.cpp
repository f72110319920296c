// Fuzzes the reply path: any byte stream, split anywhere, into the receive and check of every step of the
// poll cycle, for every model, and every good reply on into the display renderer and the clock texts. Raw
// bytes are mixed with good replies to the request in flight (whole, split, corrupted, from another address,
// with surplus bytes), so that identification of every model and every later step are reached; and with
// time-outs, key presses, F9, address changes, new settings, a full input queue and port failures.
//
// Input: byte 0 picks the model a first good identification reports (0 = none, 11.. = not served) and the
// filter; then operations, each an opcode byte and a length or argument byte.
#include "clock_texts.h"
#include "crc.h"
#include "display_renderer.h"
#include "fake_port.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace zenir;
using namespace zenir::test;

namespace {

// Breaks into the fuzzer with a stack trace when a property of the cycle does not hold.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// The renderer of the run; every input starts its display state afresh. Reading and decoding the glyph sheets
// and allocating the canvas buffers are the same for every input and would cost more than all the rest, so
// the renderer lives as long as the run: the sheets are read once, and every identification gives the model a
// fresh blank canvas as always, in the buffers of the last one where the sizes allow. Nothing draws before an
// identification, so the canvas an input finds from the one before is never seen.
DisplayRenderer& renderer() {
    static DisplayRenderer r;
    return r;
}

// The recorder, with every good reply taken on into the code the window runs for it.
class RenderingHooks : public RecordingHooks {
public:
    explicit RenderingHooks(DisplayRenderer& r) : renderer(r) {}
    void apply_layout(std::uint8_t model) override {
        renderer.identified(model);
        renderer.load_symbols();
    }
    void draw_remote_disp(std::uint8_t model, const Frame& reply) override {
        renderer.draw_remote_disp(model, reply);
    }
    void accept_graphic_page(const Frame& reply) override { renderer.accept_page(reply); }
    std::uint8_t graphic_page() const override { return renderer.state().page_no; }
    void draw_RTC(const Frame& reply) override {
        const ClockTexts t = zenir::draw_RTC(reply);
        FUZZ_CHECK(t.date.size() >= 10 && t.time.size() >= 8);
    }
    DisplayRenderer& renderer;
};

// Reads the input front to back; past the end every read gives 0.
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

// A good reply to the last request written, its variable content from the input.
Bytes good_reply(const LinkState& s, const Bytes& request, Input& in, std::uint8_t model) {
    const std::uint8_t dev = request.empty() ? s.dev_id : request[0];
    if (request.size() < 6) return ident_reply(dev, 0, model);
    switch (request[1]) {
    case 0x04:
        if (request[3] == 38 && request[5] == 1)
            return ident_reply(dev, in.byte() % 4 == 0 ? in.byte() : 0, model);
        {
            const int n = request[5] * 2;
            Bytes f{dev, 0x04, static_cast<std::uint8_t>(n)};
            Bytes payload = in.take(static_cast<std::size_t>(n));
            // Model 9's page field: mostly a page the transfer may take, now and then a restart marker.
            if (n == 242 && !payload.empty()) payload[0] = static_cast<std::uint8_t>(payload[0] & 0x1F);
            payload.resize(static_cast<std::size_t>(n), 0x20);
            f.insert(f.end(), payload.begin(), payload.end());
            return with_crc(f);
        }
    case 0x0F:
        return ack_reply(dev, 0x0F, request[3], request[5]);
    case 0x03:
        return clock_reply(dev, in.take(6));
    case 0x10:
        return ack_reply(dev, 0x10, 0, 3);
    }
    return {};
}

// Every frame the master writes is a whole request with a good CRC; the last one goes to the address polled,
// unless a settings-apply step failed after taking over the dialog's address (polling then stalls).
void check_written(const LinkState& s, const FakePort& port, std::size_t from, bool stalled) {
    for (std::size_t k = from; k < port.written.size(); ++k) {
        const Bytes& f = port.written[k];
        FUZZ_CHECK(f.size() >= 8 && f.size() <= kFrameSize);
        FUZZ_CHECK(crc16_modbus(f.data(), f.size()) == 0);
    }
    if (!stalled) FUZZ_CHECK(port.written.back()[0] == s.dev_id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    DisplayRenderer& r = renderer();
    r.state() = DisplayState{};
    if (!r.has_canvas()) { // the run's first input reads the sheets
        r.set_sheet_dir(QStringLiteral(ZENIR_SHEET_DIR));
        r.load_symbols();
    }
    r.state().first_load = 0;
    KeyQueue keys;
    FakePort port;
    RenderingHooks hooks(r);
    PollCycle cycle(keys, port, hooks);
    LinkState& s = cycle.state();
    hooks.state = &s;
    hooks.keys = &keys;
    hooks.port = &port;
    s.dev_id = keys.next_dev_id = 1;
    s.status_text = QStringLiteral("ID=1, COM1, BR=19200, PA=Четный, SB=1");
    const std::uint8_t setup = in.byte();
    std::uint8_t model = static_cast<std::uint8_t>(setup % 13);
    s.filter_on = (setup & 0x80) ? 0 : 1;
    port.open();
    cycle.Processing();
    // Start from an identified model, so that every cycle shape is reached at once.
    if (model != 0) {
        port.feed(ident_reply(1, (setup >> 4) & 3, model));
        cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
    }

    std::size_t checked = 0;
    int ops = 0;
    while (in.more() && ++ops < 4096) {
        const std::uint8_t op = in.byte();
        const std::uint8_t arg = in.byte();
        const std::size_t before = port.written.size();
        try {
            switch (op % 12) {
            case 0:
            case 1: // raw bytes arrive; the receive event reports what is waiting
                port.feed(in.take(arg));
                if (port.connected() && !port.input.empty())
                    cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
                break;
            case 2: // the reply time-out, when it runs
                if (hooks.timer_running) cycle.Timer1Timer();
                break;
            case 3: { // a good reply to the request in flight, whole or spoilt
                Bytes r = good_reply(s, port.written.empty() ? Bytes{} : port.written.back(), in, model);
                switch (arg % 8) {
                case 4: // one byte changed
                    if (!r.empty()) r[in.byte() % r.size()] ^= static_cast<std::uint8_t>(1 + in.byte() % 255);
                    break;
                case 5: // short
                    if (!r.empty()) r.pop_back();
                    break;
                case 6: // surplus
                    r.push_back(in.byte());
                    break;
                case 7: // another address
                    if (!r.empty()) r[0] = static_cast<std::uint8_t>(r[0] + 1);
                    break;
                }
                // Delivered in one piece, or in two with a receive event for each.
                const std::size_t cut = (arg & 0x08) && !r.empty() ? in.byte() % r.size() : r.size();
                // A closed port hears nothing.
                if (!port.connected()) break;
                port.feed(Bytes(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(cut)));
                if (cut > 0) cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
                port.feed(Bytes(r.begin() + static_cast<std::ptrdiff_t>(cut), r.end()));
                if (port.connected() && !port.input.empty())
                    cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
                break;
            }
            case 4: // a key press (or model 9's keypad mask)
                if (!keys.key_pending) {
                    keys.key_pending = 1;
                    keys.key_coil = static_cast<std::uint8_t>(24 + arg % 24);
                    keys.key_count = 1;
                    keys.key_bits[0] = 1;
                }
                keys.key_bits[arg % 3] |= static_cast<std::uint8_t>(1u << (arg >> 5));
                break;
            case 5: // F9
                keys.rtc_sync = 1;
                hooks.pc.year = static_cast<std::uint16_t>(2000 + arg % 100);
                hooks.pc.month = arg % 12 + 1u;
                break;
            case 6: // PageUp / PageDown
                keys.next_dev_id = static_cast<std::uint8_t>(1 + arg % 3);
                keys.id_change = 1;
                break;
            case 7: // "OK" in the settings dialog
                hooks.apply_address = static_cast<std::uint8_t>(1 + arg % 3);
                s.filter_on = arg & 1;
                cycle.Settings();
                break;
            case 8: // input queue 80 % full: drained, or the port fails (the window reports it)
                port.feed(in.take(arg));
                try {
                    cycle.BComPort1Rx80Full();
                    FUZZ_CHECK(port.input.empty());
                } catch (const EComPort&) {
                    FUZZ_CHECK(port.fail_read || !port.connected());
                }
                break;
            case 9: // the port fails, or recovers
                port.fail_read = arg & 1;
                port.fail_write = arg & 2;
                port.fail_open = arg & 4;
                break;
            case 10: // the model the next good identification reports
                model = static_cast<std::uint8_t>(arg % 13);
                break;
            case 11: // bytes arrive without a receive event (the event comes late or not at all)
                port.feed(in.take(arg));
                break;
            }
        } catch (const EComPort&) {
            // Only the settings-apply step lets a port failure out; the window reports it in a box.
            FUZZ_CHECK(cycle.stalled());
        }

        // Between events the cycle rests at a step of the model's cycle (at the start step when halted or
        // stalled).
        const bool stopped = s.link_halted || cycle.stalled();
        FUZZ_CHECK(s.poll_step >= (stopped ? 0 : 1) &&
                   s.poll_step <= last_poll_step(controller_model(s.model)));
        FUZZ_CHECK(s.model <= 10);
        FUZZ_CHECK(s.expect_len >= 0 && s.expect_len <= kFrameSize);
        FUZZ_CHECK(hooks.renderer.state().page_no <= 10);
        if (s.model != 0) FUZZ_CHECK(s.disp_bytes == controller_model(s.model)->reply_bytes);
        // Never stuck: unless polling halted or stalled, a request is in flight under the reply time-out.
        if (!stopped) FUZZ_CHECK(hooks.timer_running);
        if (port.written.size() > before) check_written(s, port, checked, cycle.stalled());
        checked = port.written.size();
        if (port.written.size() > 256)
            port.written.erase(port.written.begin(), port.written.end() - 1), checked = 1;
    }
    return 0;
}
