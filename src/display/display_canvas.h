#pragma once
// The display canvas, kept in two buffers so that a published drawing is never copied: the picture on screen
// holds one buffer while the renderer draws into the other. Each buffer remembers which part of it is older
// than the current drawing; that part is brought up to date before drawing into it, unless the coming drawing
// overwrites it anyway. Buffers of a size no longer in use are kept for the next canvas of that size, so that
// identifying another model, and that one again, allocates nothing.

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

namespace zenir {

class DisplayCanvas {
public:
    // What a coming drawing overwrites completely: a rectangle, and on a character display optionally every
    // dot of every character cell of a model (the gaps between cells are never drawn).
    struct Cover {
        QRect rect;
        std::uint8_t char_model = 0;
    };

    void create(QSize size, QRgb fill);
    void release();
    bool exists() const { return !buf_[cur_].isNull(); }
    const QImage& image() const { return buf_[cur_]; }
    int width() const { return buf_[cur_].width(); }
    int height() const { return buf_[cur_].height(); }

    // Makes the current drawing writable without copying it where possible and returns its pixels.
    QImage& begin(const Cover& cover);
    // Counts create() and begin(): a drawing recorded at one value is still on the canvas while it holds.
    std::uint64_t version() const { return version_; }
    // Records pixels drawn since begin().
    void touched(const QRect& r);
    void touched_char_cells(std::uint8_t model);

    // For a copy kept aside: lets go of the buffer that is not the current drawing and of the spare ones,
    // and packs the drawing into a byte a pixel when that keeps every pixel (a display has a few colours).
    // unpack() makes it a drawing again; a drawing that finds the other buffer let go makes a new one.
    void pack();
    void unpack();

private:
    struct Stale {
        QRect rect;                  // pixels older than the current drawing
        std::uint8_t char_model = 0; // and, if not 0, every character cell of this model
    };
    void bring_up_to_date(int target, const Cover& cover);
    void copy_rect(int from, int to, QRect r);
    QRect char_cells_rect(std::uint8_t model) const;
    QImage take_spare(QSize size);

    // At most the buffers of three other sizes are kept (the models have four canvas sizes).
    static constexpr std::size_t kMaxSpares = 6;

    std::array<QImage, 2> buf_;
    std::vector<QImage> spare_; // buffers of other sizes that nothing else holds, oldest first
    std::array<Stale, 2> stale_;
    int cur_ = 0;
    std::uint64_t version_ = 0;
};

} // namespace zenir
