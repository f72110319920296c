/*
 * Builds checksummed device replies and plays the serial line from memory: the cycle reads what a
 * test queued in input, and each request it sends is kept in written. A closed port or a fail flag
 * makes transfers throw EComPort. settings_apply closes and reopens this same port.
 */
#include "fake_port.h"

#include "crc.h"

namespace zenir::test {

Bytes with_crc(Bytes frame) {
    const auto crc = crc16_modbus(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

Bytes ident_reply(std::uint8_t dev, std::uint8_t slaves, std::uint8_t model) {
    return with_crc({dev, 0x04, 0x02, slaves, model});
}

// disp_bytes must fit a byte: 300 would announce 44 yet still append 300 fill bytes.
Bytes display_reply(std::uint8_t dev, int disp_bytes, std::uint8_t fill) {
    Bytes f{dev, 0x04, static_cast<std::uint8_t>(disp_bytes)};
    f.insert(f.end(), static_cast<std::size_t>(disp_bytes), fill);
    return with_crc(f);
}

Bytes ack_reply(std::uint8_t dev, std::uint8_t function, std::uint8_t start, std::uint8_t quantity) {
    return with_crc({dev, function, 0, start, 0, quantity});
}

Bytes clock_reply(std::uint8_t dev, const Bytes& six) {
    Bytes f{dev, 0x03, 0x06};
    f.insert(f.end(), six.begin(), six.end());
    return with_crc(f);
}

// An open port returns before fail_open is looked at, so opens counts only changes from closed to
// open.
void FakePort::open() {
    if (is_open) return;
    if (fail_open) throw EComPort(msg::kNoSuchPort);
    is_open = true;
    ++opens;
}

void FakePort::close() {
    is_open = false;
}

void FakePort::write(const std::uint8_t* data, int count) {
    if (fail_write || !is_open) throw EComPort(msg::kWriteFailed);
    written.emplace_back(data, data + count);
}

// Does not wait for more: with 3 bytes queued and a count of 8 it returns 3.
int FakePort::read(std::uint8_t* buffer, int count) {
    if (fail_read || !is_open) throw EComPort(msg::kReadFailed);
    int n = 0;
    while (n < count && !input.empty()) {
        buffer[n++] = input.front();
        input.pop_front();
    }
    return n;
}

int FakePort::input_count() {
    if (fail_read || !is_open) throw EComPort(msg::kReadFailed);
    return static_cast<int>(input.size());
}

void FakePort::discard_input() {
    discards += 'A';
    ComPort::discard_input();
}

void FakePort::discard_queued_input() {
    discards += 'Q';
    ComPort::discard_input();
}

// Needs port, state and keys set. If open throws, the new address is already in state but
// apply_settings is not cleared.
void RecordingHooks::settings_apply() {
    log.push_back("apply");
    timer1_stop();
    port->close();
    state->dev_id = apply_address;
    port->open();
    state->apply_settings = 0;
    keys->settle_address(apply_address);
    state->need_ident = 1;
    keys->drop_key();
    set_caption(window_caption(*state));
}

} // namespace zenir::test
