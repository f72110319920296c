/*
 * Plays the controller's side of the line: a request frame goes in, and a reply, an exception or
 * an empty frame for silence comes out. Every accepted request first brings the text and the chart
 * up to the running time, then is dispatched by its function code. Coil writes carry key presses
 * and page requests, and these change the state that later register reads return. On graphic
 * models the page last requested selects the block the next read delivers, and a restart mark in
 * that block tells the master that the chart has changed.
 */
#include "device.h"

namespace zenir::sim {
namespace {

// Lets the panel be built for a model number that has no description; info_ stays null then, and
// of the register reads only the identification is answered.
const ModelInfo kNoModel{0, "", false, 16, 2, 39, 16, false, false};

// Registers travel high byte first: 0x01 0x02 is 258.
int word(const std::uint8_t* p) {
    return (p[0] << 8) | p[1];
}

// Start of a read reply: address, function, byte count; room for the data and the CRC.
Frame read_reply(std::uint8_t address, std::uint8_t function, int count) {
    Frame f;
    // Three header bytes and two of CRC besides the data. Callers limit count to 125, so the byte
    // count is at most 250 and fits its byte.
    f.reserve(static_cast<std::size_t>(5 + 2 * count));
    f.push_back(address);
    f.push_back(function);
    f.push_back(static_cast<std::uint8_t>(2 * count));
    return f;
}

} // namespace

// Members are initialised in the order of their declaration, so the header must keep info_ before
// panel_, and now_ before start_ before clock_.
Device::Device(DeviceConfig config, Now now)
    : config_(config), info_(model_info(config.model)),
      now_(now ? std::move(now) : [] { return std::chrono::system_clock::now(); }), start_(now_()),
      panel_(info_ ? *info_ : kNoModel), clock_(config.frozen, start_) {
    // The first picture is set without touching restart_pending_; only a later, different picture
    // asks for a restart.
    if (info_ && info_->graphic) graphic_ = panel_.graphic(0);
    refresh();
}

long Device::running_seconds() const {
    if (config_.frozen) return 0;
    return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(now_() - start_).count());
}

void Device::refresh() {
    if (!info_) return;
    const long t = running_seconds();
    text_ = panel_.text(t);
    if (!info_->graphic) return;
    // The chart changes only while the master is not in the middle of fetching the graphic pages, so
    // that a slow line still completes a transfer; the change then asks the master to fetch anew.
    const long phase = t / std::max(config_.chart_period_s, 1);
    // Pages 1 to 8 hold the chart, 9 and 10 the text, so from page 9 on the chart has been
    // fetched. A phase held back here is not stored, so a later refresh still notices it.
    const bool between_transfers = requested_page_ == 0 || requested_page_ >= 9;
    if (phase != chart_phase_ && between_transfers) {
        chart_phase_ = phase;
        const GraphicLayer next = panel_.graphic(phase);
        if (next != graphic_) {
            graphic_ = next;
            restart_pending_ = true;
        }
    }
}

ClockFields Device::clock() const {
    return clock_.read(now_());
}

Frame Device::handle(const std::uint8_t* req, std::size_t len) {
    // Four bytes are the least that hold address, function and CRC. Damaged frames and those for
    // another address get silence, not an exception, since other devices may share the line.
    if (len < 4 || !crc_ok(req, len)) return {};
    if (req[0] != config_.address) return {};
    refresh();
    const std::uint8_t fn = req[1];
    switch (fn) {
    case 0x03:
    case 0x04:
        if (len != 8) return exception(fn, kIllegalValue);
        return fn == 0x04 ? read_input(req) : read_holding(req);
    case 0x0F:
        return write_coils(req, len);
    case 0x10:
        return write_holding(req, len);
    default:
        return exception(fn, kIllegalFunction);
    }
}

Frame Device::exception(std::uint8_t function, std::uint8_t code) const {
    return exception_reply(config_.address, function, code);
}

// Registers other than the identification need info_ set and a reg from start_reg on that text_
// covers. With 2 slaves, model 9 identifies itself as 0x0209.
std::uint16_t Device::input_register(int reg) const {
    if (reg == kIdentRegister)
        return static_cast<std::uint16_t>((config_.slaves << 8) | (config_.model & 0xFF));
    // Display memory: character 2m in the low byte of register m, character 2m + 1 in its high byte.
    const auto m = static_cast<std::size_t>(reg - info_->start_reg);
    const auto lo = static_cast<std::uint8_t>(text_[2 * m]);
    const auto hi = static_cast<std::uint8_t>(text_[2 * m + 1]);
    return static_cast<std::uint16_t>((hi << 8) | lo);
}

Frame Device::read_input(const std::uint8_t* req) {
    const int start = word(req + 2), count = word(req + 4);
    if (count < 1 || count > 125) return exception(0x04, kIllegalValue);
    Frame reply = read_reply(config_.address, 0x04, count);
    // Comes before the model checks, so that an unknown model can be identified too.
    if (start == kIdentRegister && count == 1) {
        const std::uint16_t v = input_register(kIdentRegister);
        reply.push_back(static_cast<std::uint8_t>(v >> 8));
        reply.push_back(static_cast<std::uint8_t>(v & 0xFF));
    } else if (info_ && info_->graphic) {
        const int first = info_->start_reg, end = first + info_->block_regs;
        if (start < first || start + count > end) return exception(0x04, kIllegalAddress);
        const Frame block = page_block(served_page());
        // Two bytes a register: a read starting 5 registers into the block begins at its byte 10.
        const auto from = block.begin() + 2 * (start - first);
        reply.insert(reply.end(), from, from + 2 * count);
    } else if (info_) {
        const int end = info_->start_reg + info_->block_regs;
        if (start < kIdentRegister || start + count > end) return exception(0x04, kIllegalAddress);
        for (int r = start; r < start + count; ++r) {
            const std::uint16_t v = input_register(r);
            reply.push_back(static_cast<std::uint8_t>(v >> 8));
            reply.push_back(static_cast<std::uint8_t>(v & 0xFF));
        }
    } else {
        return exception(0x04, kIllegalAddress);
    }
    append_crc(reply);
    return reply;
}

// Before a page is requested, or after a number outside 1 to 10, page 1 is served.
int Device::served_page() const {
    return requested_page_ >= 1 && requested_page_ <= 10 ? requested_page_ : 1;
}

Frame Device::page_block(int page) const {
    Frame block(2 + 240, 0);
    // Page 3 with a restart pending gives 0x13. The mark stays in every block until the master
    // asks for page 1.
    block[0] = static_cast<std::uint8_t>((restart_pending_ ? 0x10 : 0x00) | (page & 0x0F));
    // Payload byte b travels as block byte 2 + (b xor 1): memory packed low byte first into registers.
    auto put = [&block](int b, std::uint8_t v) { block[static_cast<std::size_t>(2 + (b ^ 1))] = v; };
    if (page >= 1 && page <= 8) {
        for (int b = 0; b < 240; ++b)
            put(b, graphic_[static_cast<std::size_t>((page - 1) * 240 + b)]);
    } else if (page == 9 || page == 10) {
        // Each text page carries 160 characters; whatever the text does not fill stays zero.
        const std::size_t base = page == 9 ? 0 : 160;
        for (int b = 0; b < 160 && base + b < text_.size(); ++b)
            put(b, static_cast<std::uint8_t>(text_[base + static_cast<std::size_t>(b)]));
    }
    return block;
}

// Gives the bytes a full display read would carry, without header and CRC. It does not refresh, so
// it shows the state of the last request or construction.
Frame Device::display_block() const {
    if (!info_) return {};
    if (info_->graphic) return page_block(served_page());
    Frame block;
    for (int r = info_->start_reg; r < info_->start_reg + info_->block_regs; ++r) {
        const std::uint16_t v = input_register(r);
        block.push_back(static_cast<std::uint8_t>(v >> 8));
        block.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return block;
}

void Device::press(int key) {
    ++key_presses_;
    panel_.press(key);
}

Frame Device::write_coils(const std::uint8_t* req, std::size_t len) {
    const int start = word(req + 2), count = word(req + 4), bytes = req[6];
    // The 9 counts address, function, start, count, byte count and CRC: 24 coils need 3 data bytes
    // and a frame of 12.
    if (count < 1 || bytes != (count + 7) / 8 || len != static_cast<std::size_t>(9 + bytes))
        return exception(0x0F, kIllegalValue);
    if (!info_ || start < 24 || start + count > 48) return exception(0x0F, kIllegalAddress);
    const std::uint8_t* data = req + 7;
    auto bit = [data](int i) { return (data[i / 8] >> (i % 8)) & 1; };
    if (info_->graphic && start == 24 && count == 24) {
        // Key mask in coils 24..43, page request in coils 44..47.
        for (int k = 0; k < 20; ++k)
            if (bit(k)) press(k);
        // Coils 44 to 47 are bits 20 to 23, the upper half of the third byte: 0x30 there asks for
        // page 3.
        const int page = data[2] >> 4;
        // Asking for page 1 begins a new transfer, which answers the restart. The page is stored
        // before the refresh below, so that the chart holds still from this request on.
        if (page == 1) restart_pending_ = false;
        requested_page_ = page;
    } else if (start == 32 && count == 8) {
        // This exact range is one number, not keys; in the branch below its bits would press keys
        // 8 to 15.
        panel_.set_unit(data[0]);
    } else {
        for (int i = 0; i < count; ++i)
            if (bit(i)) press(start - 24 + i);
    }
    // Shows the effect of the keys at once, also to callers of display_block.
    refresh();
    // A write is confirmed by echoing its address, function, start and count under a new CRC.
    Frame reply(req, req + 6);
    append_crc(reply);
    return reply;
}

Frame Device::read_holding(const std::uint8_t* req) {
    const int start = word(req + 2), count = word(req + 4);
    if (count < 1 || count > 125) return exception(0x03, kIllegalValue);
    if (!info_ || !info_->clock || start + count > 3) return exception(0x03, kIllegalAddress);
    std::uint8_t bytes[6];
    DeviceClock::to_bytes(clock_.read(now_()), bytes);
    Frame reply = read_reply(config_.address, 0x03, count);
    // The range check above keeps this within the six bytes; start 1 with count 2 copies bytes 2
    // to 5.
    reply.insert(reply.end(), bytes + 2 * start, bytes + 2 * (start + count));
    append_crc(reply);
    return reply;
}

Frame Device::write_holding(const std::uint8_t* req, std::size_t len) {
    const int start = word(req + 2), count = word(req + 4), bytes = req[6];
    if (count < 1 || bytes != 2 * count || len != static_cast<std::size_t>(9 + bytes))
        return exception(0x10, kIllegalValue);
    // The clock is set only as a whole, all three registers in one write.
    if (!info_ || !info_->clock || start != 0 || count != 3) return exception(0x10, kIllegalAddress);
    const std::uint8_t* d = req + 7;
    // The year byte of a write carries bit 7 set over the year within the century.
    const ClockFields f{2000 + (d[0] & 0x7F), d[1], d[2], d[3], d[4], d[5]};
    if (!clock_.write(f, now_())) return exception(0x10, kIllegalValue);
    Frame reply(req, req + 6);
    append_crc(reply);
    return reply;
}

} // namespace zenir::sim
