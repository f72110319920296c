/*
 * Paints a display from a reply in full, without remembering what was drawn before. load_symbols
 * comes first: it sizes the canvas and takes the sheets. accept_page then restarts, drops the
 * reply or hands it to draw_remote_disp, which paints characters or a graphic page directly, or
 * puts text into screen_buf; that text reaches the canvas only when Draw_zbx4_screen combines both
 * layers. A publication follows a load and a pass through draw_remote_disp, but not a restart.
 */
#include "reference_display.h"

#include <algorithm>

namespace zenir::test {

namespace {
constexpr std::uint32_t kBackground = 53960, kUnlit = 49078, kBlack = 0;

// Red is the low byte: 53960 is 210 * 256 + 200, hence red 200, green 210, blue 0.
QRgb to_qrgb(std::uint32_t c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
} // namespace

void ReferenceDisplay::fill(int x, int y, int w, int h, std::uint32_t colour) {
    for (int yy = std::max(y, 0); yy < std::min(y + h, canvas.height()); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, canvas.width()); ++xx)
            canvas.setPixel(xx, yy, to_qrgb(colour));
}

// A null sheet has width 0, so its dots are unlit and no pixel is read.
bool ReferenceDisplay::lit(const QImage& sheet, int limit_w, int x, int y) {
    if (x >= std::min(sheet.width(), limit_w) || y >= std::min(sheet.height(), 128)) return false;
    const QRgb p = sheet.pixel(x, y);
    return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
}

void ReferenceDisplay::publish() {
    published = canvas.copy();
    ++publications;
}

void ReferenceDisplay::load_symbols(const QImage& sheet, const QImage& zbx) {
    if (s.first_load) {
        sheet_ = sheet;
        zbx_ = zbx;
    }
    int w = 480, h = 128;
    switch (s.model) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
        // Sixteen cells 23 pixels apart, the last one 20 wide: 15 * 23 + 20 = 365. Twenty cells
        // give 457.
        w = 365;
        h = 75;
        break;
    case 5:
    case 7:
    case 8:
        w = 457;
        h = 143;
        break;
    case 10:
        w = 365;
        h = 73;
        break;
    default:
        break;
    }
    canvas = QImage(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    fill(0, 0, w, h, kBackground);
    publish();
    s.first_load = 0;
}

void ReferenceDisplay::disp_symbol(int model, int sheet_col, int sheet_row, int disp_col, int disp_row) {
    const bool lowered = model == 1 || model == 2 || model == 3 || model == 4 || model == 6;
    // The last dot line of the lowered models lies 2 pixels further down, and their rows are 2
    // further apart to make room: in row 1 it starts at 38 + 28 + 2 = 68.
    const int pitch = lowered ? 38 : 36;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 5; ++j) {
            const bool on = lit(sheet_, 65, 5 * sheet_col + j, 8 * sheet_row + i);
            const int d = (i == 7 && lowered) ? 2 : 0;
            fill(23 * disp_col + 4 * j, pitch * disp_row + 4 * i + d, 4, 4, on ? kBlack : kUnlit);
        }
}

void ReferenceDisplay::draw_remote_disp(std::uint8_t model) {
    if ((model >= 1 && model <= 8) || model == 10) {
        const bool wide = model == 5 || model == 7 || model == 8;
        const int regs = wide ? 40 : 16, cols = wide ? 20 : 16;
        for (int m = 0; m < regs; ++m) {
            s.char_buf[2 * m] = s.rx_frame[4 + 2 * m];
            s.char_buf[2 * m + 1] = s.rx_frame[3 + 2 * m];
        }
        for (int k = 0; k < 2 * regs; ++k) {
            const int c = s.char_buf[k], h = c / 16;
            // Folds sixteen high digits into 13 sheet columns: 0 and 1 share column 0, 8 and 9
            // share columns 5 and 6 with 6 and 7, and 15 gives 12. Code 0x41 is column 3, row 1.
            const int col = h == 0 ? 0 : (h <= 7 ? h - 1 : h - 3);
            disp_symbol(model, col, c % 16, k % cols, k / cols);
        }
    } else if (s.page_no < 9) {
        if (s.page_no > 0) draw_zbx4_line(s.page_no - 1);
    } else {
        s.text_drawn = 1;
        for (int k = 0; k < 160; ++k)
            s.char_buf[k] = s.rx_frame[3 + 2 + (k ^ 1)];
        for (int k = 0; k < 160; ++k) {
            const int c = s.char_buf[k];
            disp_symbol_zbx4(c % 16, c / 16, k % 40, k / 40 + (s.page_no == 10 ? 4 : 0));
        }
        if (s.page_no > 9) {
            Draw_zbx4_screen();
            // Makes page 9 the wanted one again, so the text pages repeat without a new transfer.
            s.page_no = 8;
        }
    }
    publish();
}

void ReferenceDisplay::accept_page() {
    const int h = s.rx_frame[3] >> 4, p = s.rx_frame[3] & 15;
    if ((s.text_drawn && h != 0) || (!s.text_drawn && h == 1 && s.page_no > 0)) {
        fill(0, 0, 480, 128, kBlack);
        s.screen_buf.fill(0);
        s.page_no = 0;
        s.text_drawn = 0;
    } else if (p == s.page_no + 1) {
        // Set before drawing, because draw_remote_disp picks the branch and the line from page_no.
        s.page_no = static_cast<std::uint8_t>(p);
        draw_remote_disp(s.model);
    }
}

void ReferenceDisplay::draw_zbx4_line(int L) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 30; ++j) {
            int value = s.rx_frame[3 + 2 + ((30 * i + j) ^ 1)];
            for (int k = 7; k >= 0; --k) {
                // Takes the bits from the top: 0x41 is 65, so k = 6 leaves 1 and k = 0 takes it.
                const int bit = value >= (1 << k) ? 1 : 0;
                value -= bit << k;
                s.bit_cells[k] = static_cast<std::uint8_t>(bit);
                const int x = 8 * j + 7 - k, y = 8 * L + i;
                if (y < 64) s.screen_buf[128 * x + y] = static_cast<std::uint8_t>(bit);
                fill(2 * x, 2 * y, 2, 2, bit ? kBlack : kUnlit);
            }
        }
}

void ReferenceDisplay::disp_symbol_zbx4(int sheet_col, int sheet_row, int text_col, int text_row) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j) {
            const int x = 6 * text_col + j, y = 8 * text_row + i;
            if (x >= 240 || y >= 64) continue;
            const int t = lit(zbx_, 96, 6 * sheet_col + j, 8 * sheet_row + i) ? 1 : 0;
            auto& cell = s.screen_buf[128 * x + y];
            // Replaces the tens digit and keeps the ones: an unlit text dot turns 11 into 1.
            cell = static_cast<std::uint8_t>(10 * t + cell % 10);
        }
}

void ReferenceDisplay::Draw_zbx4_screen() {
    for (int x = 0; x < 240; ++x)
        for (int y = 0; y < 64; ++y) {
            const int c = s.screen_buf[128 * x + y];
            bool on = false;
            if (s.xor_view)
                on = c == 1 || c == 10;
            else
                on = c == 10 || c == 11;
            fill(2 * x, 2 * y, 2, 2, on ? kBlack : kUnlit);
        }
}

} // namespace zenir::test
