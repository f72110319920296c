#pragma once
// The one hand-over from the operator panel to the poll cycle: the key write waiting to be sent (a coil
// write, or on the graphic display the key mask), the slave unit selected, and the two requests a key makes
// of the cycle, another device address and setting the controller's clock. The panel pushes, the cycle takes
// and retires; nothing else writes it.

#include "keypad_table.h"

#include <array>
#include <cstdint>

namespace zenir {

class KeyQueue {
public:
    using KeyBits = std::array<std::uint8_t, 3>;

    // --- The panel's side.

    // One coil write of one key; false (the press is dropped) while a write is queued already.
    bool push_key(std::uint8_t coil) {
        if (key_pending_) return false;
        key_pending_ = true;
        key_coil_ = coil;
        key_count_ = 1;
        key_bits_[0] = 1;
        return true;
    }
    // Bit `number` of the graphic display's key mask; false (dropped) while a key is in the mask already or
    // the number lies outside the mask.
    bool push_mask_key(std::uint8_t number) {
        if (key_bits_[0] + key_bits_[1] + key_bits_[2] != 0 || number >= kKeyMaskBits) return false;
        key_bits_[number / 8] = static_cast<std::uint8_t>(1u << (number % 8));
        return true;
    }
    // Selects a unit (0 the master) with an eight-coil write of its number from `start_coil`. False (nothing
    // changes) while a write is queued.
    bool push_unit(std::uint8_t unit, std::uint8_t start_coil) {
        if (key_pending_) return false;
        slave_cur_ = unit;
        key_pending_ = true;
        key_coil_ = start_coil;
        key_count_ = 8;
        key_bits_[0] = unit;
        return true;
    }
    // The address to poll from the next cycle on.
    void push_address(std::uint8_t address) {
        next_dev_id_ = address;
        id_change_ = true;
    }
    // Write the PC clock into the controller at the next clock step.
    void push_clock_sync() { rtc_sync_ = true; }

    // --- The poll cycle's side.

    // A fresh start at `address`: no unit selected, no key queued.
    void start(std::uint8_t address) {
        next_dev_id_ = address;
        slave_cur_ = 0;
        drop_key();
    }
    // The cycle start takes the waiting address over.
    std::uint8_t take_address() {
        id_change_ = false;
        return next_dev_id_;
    }
    // New settings put `address` into use: a waiting address change is forgotten.
    void settle_address(std::uint8_t address) {
        next_dev_id_ = address;
        id_change_ = false;
    }
    // The queued coil write leaves.
    void take_key_write() { key_sent_ = true; }
    // The key mask write of the graphic display leaves (in every cycle, with or without a key in it).
    void take_mask_write() {
        key_pending_ = true;
        key_coil_ = kFirstKeyCoil;
        key_count_ = kKeyMaskBits;
        if (key_bits_[0] || key_bits_[1] || key_bits_[2]) key_mask_sent_ = true;
        key_sent_ = true;
    }
    // The key write was acknowledged: a key that the mask carried is cleared, the queue is free again.
    void retire_key_write() {
        if (key_mask_sent_) {
            key_bits_ = {0, 0, 0};
            key_mask_sent_ = false;
        }
        drop_key();
    }
    // Forgets a queued coil write (address change, new settings, a scan's end).
    void drop_key() {
        key_pending_ = false;
        key_sent_ = false;
    }
    // A device reported slave units: it is addressed as its master unit.
    void select_master() { slave_cur_ = 0; }
    // A device of a served model is identified: a key write still queued is dropped, and a graphic display
    // starts with an empty key mask.
    void identified(bool graphic) {
        key_pending_ = false;
        if (graphic) {
            key_mask_sent_ = false;
            key_bits_ = {0, 0, 0};
        }
    }
    // The clock write was acknowledged.
    void retire_clock_sync() { rtc_sync_ = false; }

    // --- What is queued.
    bool key_pending() const { return key_pending_; } // no other key press is taken meanwhile
    bool key_sent() const { return key_sent_; }
    std::uint8_t key_coil() const { return key_coil_; }
    std::uint8_t key_count() const { return key_count_; }
    const KeyBits& key_bits() const { return key_bits_; } // coil values; on the graphic display the mask
    bool key_mask_sent() const { return key_mask_sent_; } // the mask write in flight carries a key
    std::uint8_t slave_cur() const { return slave_cur_; } // 0 the master, 1.. the slave units
    std::uint8_t next_dev_id() const { return next_dev_id_; }
    bool id_change() const { return id_change_; } // next_dev_id waits for the cycle's end
    bool rtc_sync() const { return rtc_sync_; }

private:
    bool key_pending_ = false;
    bool key_sent_ = false;
    std::uint8_t key_coil_ = 0;
    std::uint8_t key_count_ = 0;
    KeyBits key_bits_{};
    bool key_mask_sent_ = false;
    std::uint8_t slave_cur_ = 0;
    std::uint8_t next_dev_id_ = 0;
    bool id_change_ = false;
    bool rtc_sync_ = false;
};

} // namespace zenir
