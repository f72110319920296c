/*
 * Sends each reply down the character or graphic path, then publishes the canvas if its version
 * moved on. identified() must run before load_symbols(), which sizes the new canvas from the
 * stored model. The sheets are loaded only once.
 */
#include "display_renderer.h"

#include <QDir>

namespace zenir {

DisplayRenderer::DisplayRenderer() {
    // Bit 0 is the leftmost dot: p = 5 lights pixels 0-3 and 8-11 of the 20.
    for (int p = 0; p < 32; ++p)
        for (int x = 0; x < kCellW; ++x)
            spans_[p][x] = display_rgb((p >> (x / kDotSize)) & 1 ? kLitColor : kUnlitColor);
}

QString DisplayRenderer::sheet_path(const char* name) const {
    const QString n = QString::fromLatin1(name);
    return sheet_dir_.isEmpty() ? n : QDir(sheet_dir_).filePath(n);
}

void DisplayRenderer::identified(std::uint8_t model) {
    s_.model = model;
    s_.page_no = 0;
    const ControllerModel* row = controller_model(model);
    if (row != nullptr && row->graphic()) reset_graphic_transfer();
}

// Empty screen buffer, page transfer from page 1, exclusive-or view.
void DisplayRenderer::reset_graphic_transfer() {
    s_.screen_buf.fill(0);
    s_.page_no = 0;
    s_.text_drawn = 0;
    s_.xor_view = 1;
}

void DisplayRenderer::load_symbols() {
    if (s_.first_load) {
        sheet_.load(sheet_path("symbols.bmp"));
        zbx_.load(sheet_path("Sym_zbx4.bmp"));
    }
    // create() raises the version, so records of earlier drawings no longer match and publish()
    // sees a change.
    canvas_.create(canvas_size(s_.model), display_rgb(kBackgroundColor));
    publish();
    s_.first_load = 0;
}

void DisplayRenderer::draw_remote_disp(std::uint8_t model, ReplyView reply) {
    reply_ = reply;
    if (has_character_display(model))
        draw_characters(model);
    else
        draw_graphic_page();
    publish();
}

// A canvas not drawn on since its last publication is what the picture already shows.
void DisplayRenderer::publish() {
    // Without a receiver published_ stays behind, so the drawing can still go out later.
    if (!on_publish || !canvas_.exists() || canvas_.version() == published_) return;
    published_ = canvas_.version();
    on_publish(canvas_.image());
}

void DisplayRenderer::release() {
    sheet_.release();
    canvas_.release();
}

} // namespace zenir
