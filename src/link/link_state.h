#pragma once
// The connection's state as the poll cycle keeps it: the step, the address, the identified model, the reply
// in hand and the link supervision's counts, the slave units, the texts of the caption and the status line.
// The poll cycle owns it; the window and the settings read it and the settings-apply step writes it.

#include "decimal_text.h"

#include <QString>
#include <QStringBuilder>
#include <array>
#include <cstdint>

namespace zenir {

inline constexpr int kFrameSize = 256;
using Frame = std::array<std::uint8_t, kFrameSize>;

inline const QString kDefaultCaption = QStringLiteral("Дистанционный экран");

struct LinkState {
    std::int32_t poll_step = 1;
    std::uint8_t dev_id = 0;
    bool apply_settings = false;
    bool link_halted = false;
    bool need_ident = true;
    std::uint8_t model = 0;
    std::uint8_t disp_bytes = 0;
    std::int32_t expect_len = 0;
    std::int32_t rx_count = 0;
    bool reply_ok = false;
    std::uint8_t miss_count = 0;
    bool filter_on = true;
    bool graphic_mode = false;
    bool has_slaves = false;
    std::uint8_t slave_total = 0;
    QString caption_base = kDefaultCaption;
    QString exe_dir;
    QString status_text;
    Frame tx_frame{};
    Frame rx_frame{};
};

// Window caption: caption_base + ". ID=" + dev_id.
inline QString window_caption(const LinkState& s) {
    return s.caption_base % QLatin1String(". ID=") % DecimalText(s.dev_id).text();
}

} // namespace zenir
