// Fuzzes the reply path: any byte stream, split anywhere, into the receive and check of every step of the
// poll cycle, for every model, and every good reply on into the display renderer and the clock texts. Raw
// bytes are mixed with good replies to the request in flight (whole, split, corrupted, from another address,
// with surplus bytes), so that identification of every model and every later step are reached; and with
// time-outs, key presses, F9, address changes, new settings, a full input queue and port failures.
//
// Input: byte 0 picks the model a first good identification reports (0 = none, 11.. = not served) and the
// filter; then operations, each an opcode byte and a length or argument byte.
//
// Speed: the run does millions of inputs, so an input allocates next to nothing of its own. The renderer, the
// line and the reply buffer live as long as the run and are set back at the start of every input; the bytes
// of the input are used where they lie, replies are built in a fixed buffer, and written frames are checked
// as they are written instead of being kept.
#include "clock_texts.h"
#include "crc.h"
#include "display_renderer.h"
#include "fake_port.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

// The renderer of the run; every input starts its display state afresh. Reading and decoding the glyph sheets
// and allocating the canvas buffers are the same for every input and would cost more than all the rest, so
// the renderer lives as long as the run: the sheets are read once, and every identification gives the model a
// fresh blank canvas as always, in buffers kept from before. Nothing draws before an identification, so the
// canvas an input finds from the one before is never seen.
DisplayRenderer& renderer() {
    static DisplayRenderer r;
    return r;
}

// The serial line of the run: the scripted port's open, close and failures, with the bytes towards the master
// in one flat buffer that keeps its room from input to input, and each frame the master writes checked at
// once (a whole request with a good CRC) and only the last one kept.
class FuzzLine : public FakePort {
public:
    // A fresh line, closed, nothing waiting, nothing written.
    void reset() {
        is_open = false;
        opens = 0;
        fail_open = fail_write = fail_read = false;
        pending_.clear();
        head_ = 0;
        frames_ = 0;
    }
    void arrive(const std::uint8_t* data, std::size_t n) { pending_.insert(pending_.end(), data, data + n); }
    std::size_t waiting() const { return pending_.size() - head_; }
    std::size_t frames() const { return frames_; }
    // The head of the last frame written: address, function, start and count.
    const std::uint8_t* last() const { return last_.data(); }

    void open() override {
        if (fail_open && !is_open) throw failures().no_port;
        FakePort::open();
    }
    void write(const std::uint8_t* data, int count) override {
        if (fail_write || !is_open) throw failures().write_failed;
        FUZZ_CHECK(count >= 8 && count <= kFrameSize);
        FUZZ_CHECK(crc16_modbus(data, static_cast<std::size_t>(count)) == 0);
        std::copy_n(data, last_.size(), last_.begin());
        ++frames_;
    }
    int read(std::uint8_t* buffer, int count) override {
        if (fail_read || !is_open) throw failures().read_failed;
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), waiting());
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(head_), n, buffer);
        head_ += n;
        if (head_ == pending_.size()) pending_.clear(), head_ = 0;
        return static_cast<int>(n);
    }
    int input_count() override {
        if (fail_read || !is_open) throw failures().read_failed;
        return static_cast<int>(waiting());
    }

private:
    // The scripted port's failures, each thrown from one exception object made once.
    struct Failures {
        EComPort no_port{msg::kNoSuchPort}, write_failed{msg::kWriteFailed}, read_failed{msg::kReadFailed};
    };
    static const Failures& failures() {
        static const Failures f;
        return f;
    }
    std::vector<std::uint8_t> pending_; // bytes from head_ on wait to be read
    std::size_t head_ = 0;
    std::size_t frames_ = 0;
    std::array<std::uint8_t, 6> last_{};
};

FuzzLine& line() {
    static FuzzLine l;
    return l;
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
    void show_status_line(const QString& text) override { status = text; }
    void draw_RTC(const Frame& reply) override {
        const ClockTexts t = zenir::draw_RTC(reply);
        FUZZ_CHECK(t.date.size() >= 10 && t.time.size() >= 8);
    }
    DisplayRenderer& renderer;
    QString status;
};

// A run of input bytes, where they lie.
struct Span {
    const std::uint8_t* data;
    std::size_t size;
};

// Reads the input front to back; past the end every read gives 0.
struct Input {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    Span take(std::size_t n) {
        n = std::min(n, size - at);
        const Span b{data + at, n};
        at += n;
        return b;
    }
};

// A reply frame built in place: header, content and CRC, with room for a surplus byte.
struct Reply {
    std::array<std::uint8_t, kFrameSize + 8> b{};
    std::size_t n = 0;
    void put(std::uint8_t v) { b[n++] = v; }
    void put(Span s) {
        std::copy_n(s.data, s.size, b.begin() + static_cast<std::ptrdiff_t>(n));
        n += s.size;
    }
    void seal() {
        const auto crc = crc16_modbus(b.data(), n);
        put(static_cast<std::uint8_t>(crc & 0xFF));
        put(static_cast<std::uint8_t>(crc >> 8));
    }
    void ident(std::uint8_t dev, std::uint8_t slaves, std::uint8_t model) {
        n = 0;
        for (std::uint8_t v : {dev, std::uint8_t{0x04}, std::uint8_t{0x02}, slaves, model})
            put(v);
        seal();
    }
    void ack(std::uint8_t dev, std::uint8_t function, std::uint8_t start, std::uint8_t quantity) {
        n = 0;
        for (std::uint8_t v : {dev, function, std::uint8_t{0}, start, std::uint8_t{0}, quantity})
            put(v);
        seal();
    }
};

// A good reply to the last request written, its variable content from the input.
void good_reply(Reply& r, const LinkState& s, const FuzzLine& port, Input& in, std::uint8_t model) {
    const bool sent = port.frames() > 0;
    const std::uint8_t* request = port.last();
    const std::uint8_t dev = sent ? request[0] : s.dev_id;
    r.n = 0;
    if (!sent) return r.ident(dev, 0, model);
    switch (request[1]) {
    case 0x04:
        if (request[3] == 38 && request[5] == 1)
            return r.ident(dev, in.byte() % 4 == 0 ? in.byte() : 0, model);
        {
            const int n = request[5] * 2;
            for (std::uint8_t v : {dev, std::uint8_t{0x04}, static_cast<std::uint8_t>(n)})
                r.put(v);
            const std::size_t at = r.n;
            const Span payload = in.take(static_cast<std::size_t>(n));
            r.put(payload);
            // Model 9's page field: mostly a page the transfer may take, now and then a restart marker.
            if (n == 242 && payload.size > 0) r.b[at] = static_cast<std::uint8_t>(r.b[at] & 0x1F);
            while (r.n < at + static_cast<std::size_t>(n))
                r.put(0x20);
            return r.seal();
        }
    case 0x0F:
        return r.ack(dev, 0x0F, request[3], request[5]);
    case 0x03:
        for (std::uint8_t v : {dev, std::uint8_t{0x03}, std::uint8_t{0x06}})
            r.put(v);
        r.put(in.take(6));
        return r.seal();
    case 0x10:
        return r.ack(dev, 0x10, 0, 3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    DisplayRenderer& r = renderer();
    static const DisplayState fresh{};
    r.state() = fresh;
    if (!r.has_canvas()) { // the run's first input reads the sheets
        r.set_sheet_dir(QStringLiteral(ZENIR_SHEET_DIR));
        r.load_symbols();
    }
    r.state().first_load = 0;
    KeyQueue keys;
    FuzzLine& port = line();
    port.reset();
    RenderingHooks hooks(r);
    PollCycle cycle(keys, port, hooks);
    LinkState& s = cycle.state();
    hooks.state = &s;
    hooks.keys = &keys;
    hooks.port = &port;
    s.dev_id = 1;
    keys.settle_address(1);
    s.status_text = QStringLiteral("ID=1, COM1, BR=19200, PA=Четный, SB=1");
    const std::uint8_t setup = in.byte();
    std::uint8_t model = static_cast<std::uint8_t>(setup % 13);
    s.filter_on = (setup & 0x80) ? 0 : 1;
    port.open();
    cycle.Processing();
    // Start from an identified model, so that every cycle shape is reached at once.
    Reply reply;
    if (model != 0) {
        reply.ident(1, (setup >> 4) & 3, model);
        port.arrive(reply.b.data(), reply.n);
        cycle.BComPort1RxChar(static_cast<int>(port.waiting()));
    }
    // Bytes arrive; the receive event reports what is waiting (a closed port reports nothing).
    const auto deliver = [&](const std::uint8_t* bytes, std::size_t n) {
        port.arrive(bytes, n);
        if (port.connected() && port.waiting() > 0) cycle.BComPort1RxChar(static_cast<int>(port.waiting()));
    };

    int ops = 0;
    while (in.more() && ++ops < 4096) {
        const std::uint8_t op = in.byte();
        const std::uint8_t arg = in.byte();
        const std::size_t before = port.frames();
        try {
            switch (op % 12) {
            case 0:
            case 1: { // raw bytes arrive
                const Span raw = in.take(arg);
                deliver(raw.data, raw.size);
                break;
            }
            case 2: // the reply time-out, or the wait for a quiet line, whichever runs
                if (hooks.timer_running) {
                    cycle.Timer1Timer();
                } else if (hooks.quiet_ms > 0) {
                    hooks.quiet_ms = 0;
                    cycle.quiet_over();
                }
                break;
            case 3: { // a good reply to the request in flight, whole or spoilt
                good_reply(reply, s, port, in, model);
                std::uint8_t* b = reply.b.data();
                switch (arg % 8) {
                case 4: // one byte changed
                    if (reply.n > 0) b[in.byte() % reply.n] ^= static_cast<std::uint8_t>(1 + in.byte() % 255);
                    break;
                case 5: // short
                    if (reply.n > 0) --reply.n;
                    break;
                case 6: // surplus
                    reply.put(in.byte());
                    break;
                case 7: // another address
                    if (reply.n > 0) b[0] = static_cast<std::uint8_t>(b[0] + 1);
                    break;
                }
                // Delivered in one piece, or in two with a receive event for each.
                const std::size_t cut = (arg & 0x08) && reply.n > 0 ? in.byte() % reply.n : reply.n;
                // A closed port hears nothing.
                if (!port.connected()) break;
                port.arrive(b, cut);
                if (cut > 0) cycle.BComPort1RxChar(static_cast<int>(port.waiting()));
                deliver(b + cut, reply.n - cut);
                break;
            }
            case 4: // a key press (or model 9's keypad mask)
                keys.push_key(static_cast<std::uint8_t>(24 + arg % 24));
                keys.push_mask_key(static_cast<std::uint8_t>(arg % 3 * 8 + (arg >> 5) % 8));
                break;
            case 5: // F9
                keys.push_clock_sync();
                hooks.pc.year = static_cast<std::uint16_t>(2000 + arg % 100);
                hooks.pc.month = arg % 12 + 1u;
                break;
            case 6: // PageUp / PageDown
                keys.push_address(static_cast<std::uint8_t>(1 + arg % 3));
                break;
            case 7: // "OK" in the settings dialog
                hooks.apply_address = static_cast<std::uint8_t>(1 + arg % 3);
                s.filter_on = arg & 1;
                cycle.Settings();
                break;
            case 8: { // input queue 80 % full: drained, or the port fails (the window reports it)
                const Span raw = in.take(arg);
                port.arrive(raw.data, raw.size);
                try {
                    cycle.BComPort1Rx80Full();
                    FUZZ_CHECK(port.waiting() == 0);
                } catch (const EComPort&) {
                    FUZZ_CHECK(port.fail_read || !port.connected());
                }
                break;
            }
            case 9: // the port fails, or recovers
                port.fail_read = arg & 1;
                port.fail_write = arg & 2;
                port.fail_open = arg & 4;
                break;
            case 10: // the model the next good identification reports
                model = static_cast<std::uint8_t>(arg % 13);
                break;
            case 11: { // bytes arrive without a receive event (the event comes late or not at all)
                const Span raw = in.take(arg);
                port.arrive(raw.data, raw.size);
                break;
            }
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
        // Never stuck: unless polling halted or stalled, a request is in flight under the reply time-out, or
        // held back until the line is quiet.
        if (!stopped) FUZZ_CHECK(hooks.timer_running || hooks.quiet_ms > 0);
        // Every frame is checked as it is written; the last one goes to the address polled, unless a
        // settings-apply step failed after taking over the dialog's address (polling then stalls).
        if (port.frames() > before && !cycle.stalled()) FUZZ_CHECK(port.last()[0] == s.dev_id);
    }
    return 0;
}
