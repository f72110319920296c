#include "display_canvas.h"

#include "display_geometry.h"

#include <cstring>

namespace zenir {

void DisplayCanvas::create(QSize size, QRgb fill) {
    // A buffer of the same size that nothing else holds is used again; one of another size is kept for a
    // later canvas of that size.
    for (auto& b : buf_) {
        if (b.size() == size && b.isDetached()) continue;
        if (b.isDetached()) spare_.push_back(std::move(b));
        b = take_spare(size);
    }
    if (spare_.size() > kMaxSpares)
        spare_.erase(spare_.begin(), spare_.end() - static_cast<std::ptrdiff_t>(kMaxSpares));
    // The drawing is the current buffer, filled; the other one is brought up to date from it when it is first
    // drawn into, and only where the coming drawing does not cover it.
    cur_ = 0;
    buf_[cur_].fill(fill);
    stale_ = {};
    stale_[1].rect = buf_[1].rect();
    ++version_;
}

QImage DisplayCanvas::take_spare(QSize size) {
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
        if (it->size() != size) continue;
        QImage b = std::move(*it);
        spare_.erase(it);
        return b;
    }
    return QImage(size, QImage::Format_RGB32);
}

void DisplayCanvas::release() {
    buf_ = {};
    spare_.clear();
    stale_ = {};
    cur_ = 0;
}

QImage& DisplayCanvas::begin(const Cover& cover) {
    ++version_;
    if (!buf_[cur_].isDetached()) {
        const int other = 1 - cur_;
        // The other buffer was let go (drop_spares): a fresh one, brought up to date whole.
        if (buf_[other].isNull() && !buf_[cur_].isNull()) {
            buf_[other] = take_spare(buf_[cur_].size());
            stale_[other] = {buf_[other].rect(), 0};
        }
        if (buf_[other].isDetached()) {
            bring_up_to_date(other, cover);
            cur_ = other;
        }
        // Otherwise both buffers are held elsewhere and the current one is copied when its pixels are taken.
    }
    return buf_[cur_];
}

void DisplayCanvas::pack() {
    buf_[1 - cur_] = QImage();
    stale_[1 - cur_] = {};
    spare_.clear();
    QImage& drawing = buf_[cur_];
    if (drawing.isNull() || drawing.format() != QImage::Format_RGB32) return;
    QImage packed = drawing.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (packed.convertToFormat(QImage::Format_RGB32) == drawing) drawing = std::move(packed);
}

void DisplayCanvas::unpack() {
    QImage& drawing = buf_[cur_];
    if (drawing.format() == QImage::Format_Indexed8) drawing = drawing.convertToFormat(QImage::Format_RGB32);
}

void DisplayCanvas::touched(const QRect& r) {
    Stale& s = stale_[1 - cur_];
    s.rect |= r & buf_[cur_].rect();
}

void DisplayCanvas::touched_char_cells(std::uint8_t model) {
    Stale& s = stale_[1 - cur_];
    if (s.char_model != 0 && s.char_model != model) s.rect |= char_cells_rect(s.char_model);
    s.char_model = model;
}

void DisplayCanvas::bring_up_to_date(int target, const Cover& cover) {
    Stale& s = stale_[target];
    if (s.char_model != 0 && s.char_model != cover.char_model) {
        const QRect cells = char_cells_rect(s.char_model);
        if (!cover.rect.contains(cells)) copy_rect(cur_, target, cells);
    }
    if (!s.rect.isEmpty() && !cover.rect.contains(s.rect)) copy_rect(cur_, target, s.rect);
    s = {};
}

void DisplayCanvas::copy_rect(int from, int to, QRect r) {
    r &= buf_[to].rect() & buf_[from].rect();
    if (r.isEmpty()) return;
    const qsizetype fbpl = buf_[from].bytesPerLine(), tbpl = buf_[to].bytesPerLine();
    const uchar* src = buf_[from].constBits();
    uchar* dst = buf_[to].bits();
    const std::size_t n = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(dst + y * tbpl + r.left() * 4, src + y * fbpl + r.left() * 4, n);
}

QRect DisplayCanvas::char_cells_rect(std::uint8_t model) const {
    const CharGrid g = char_grid(model);
    const int rows = 2 * g.registers / g.columns;
    const int w = (g.columns - 1) * kCellPitch + kCellW;
    const int h = char_dot_top(g, rows - 1, 7) + kDotSize;
    return QRect(0, 0, w, h) & buf_[cur_].rect();
}

} // namespace zenir
