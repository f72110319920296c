#pragma once
// The one record of the connection's state, shared by the poll cycle, the renderers, the keypad and the
// settings. Zero-filled at start; the main window sets the start values when it is created.

#include <QString>
#include <array>
#include <cstdint>

namespace zenir {

inline constexpr int kFrameSize = 256;
inline constexpr int kScreenBufSize = 61440; // 480 columns x 128 cells
inline constexpr int kCharBufSize = 160;

inline const QString kDefaultCaption = QStringLiteral("Дистанционный экран");

struct PollState {
    std::int32_t poll_step = 1;
    std::uint8_t dev_id = 0;
    std::uint8_t next_dev_id = 0;
    std::uint8_t id_change = 0;
    std::uint8_t apply_settings = 0;
    std::uint8_t link_halted = 0;
    std::uint8_t need_ident = 1;
    std::uint8_t model = 0;
    std::uint8_t disp_bytes = 0;
    std::int32_t expect_len = 0;
    std::int32_t rx_count = 0;
    std::uint8_t reply_ok = 0;
    std::uint8_t miss_count = 0;
    std::uint8_t filter_on = 1;
    std::uint8_t key_pending = 0;
    std::uint8_t key_sent = 0;
    std::uint8_t key_coil = 0;
    std::uint8_t key_count = 0;
    std::array<std::uint8_t, 3> key_bits{};
    std::uint8_t key_mask_sent = 0;
    std::uint8_t graphic_mode = 0;
    std::uint8_t page_no = 0;
    std::uint8_t text_drawn = 0;
    std::uint8_t xor_view = 0;
    std::uint8_t rtc_sync = 0;
    std::uint16_t pc_year = 0, pc_month = 0, pc_day = 0, pc_hour = 0, pc_min = 0, pc_sec = 0;
    std::uint8_t has_slaves = 0;
    std::uint8_t slave_total = 0;
    std::uint8_t slave_cur = 0;
    std::uint8_t first_load = 1;
    QString caption_base = kDefaultCaption;
    QString exe_dir;
    QString status_text;
    std::array<std::uint8_t, kFrameSize> tx_frame{};
    std::array<std::uint8_t, kFrameSize> rx_frame{};
    std::array<std::uint8_t, kScreenBufSize> screen_buf{};
    std::array<std::uint8_t, kCharBufSize> char_buf{};
    std::array<std::uint8_t, 8> bit_cells{};
};

// Model 9 identified: empty screen buffer, page transfer from page 1, exclusive-or view.
inline void reset_graphic_transfer(PollState& s) {
    s.screen_buf.fill(0);
    s.page_no = 0;
    s.text_drawn = 0;
    s.xor_view = 1;
}

// Window caption: caption_base + ". ID=" + dev_id.
inline QString window_caption(const PollState& s) {
    return s.caption_base + QStringLiteral(". ID=") + QString::number(s.dev_id);
}

} // namespace zenir
