#include "further_panels.h"

#include "line_session.h"
#include "main_window.h"
#include "runtime_text.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace zenir {

FurtherPanels::FurtherPanels(LineSession& line, SettingsStore& store, MessageBoxes& boxes, QObject* parent)
    : QObject(parent), line_(line), store_(store), boxes_(boxes) {}

FurtherPanels::~FurtherPanels() {
    close_all();
}

PanelController* FurtherPanels::open(std::uint8_t address) {
    PanelController* opened = open_panel(address);
    if (opened != nullptr) remember();
    return opened;
}

PanelController* FurtherPanels::open_panel(std::uint8_t address) {
    auto form = std::make_unique<TForm1>();
    DeviceSession* device = line_.add_device(address, form->key_queue());
    if (device == nullptr) return nullptr;
    // The panel window lives until it is closed; the help window of each panel is its own.
    form->setAttribute(Qt::WA_QuitOnClose, false);
    if (main_ != nullptr) form->set_scale(main_->scale());
    form->setWindowTitle(window_caption(device->state()));
    auto* controller = new PanelController(*form, *device, line_);
    // Its size comes with its model: a panel that then covers another moves beside the others, once.
    connect(
        device, &DeviceSession::identified, form.get(), [this, controller] { keep_apart(*controller); },
        Qt::SingleShotConnection);
    form->on_scale_chosen = [this](int percent) { store_.remember_scale(percent); };
    form->on_close_query = [this, controller] { closed(controller); };
    panels_.push_back({controller, address});
    if (on_opened) on_opened(*controller);
    TForm1* shown = form.release();
    shown->show_at(place_for(shown->frameGeometry().size()));
    return controller;
}

void FurtherPanels::open_all(const std::vector<std::uint8_t>& addresses) {
    // The list is left as it is: an address that cannot open now (the main panel's) may open at another
    // start.
    for (std::uint8_t address : addresses)
        open_panel(address);
}

void FurtherPanels::close_all() {
    // Taken out first: deleting a panel must not find itself in the list.
    auto panels = std::move(panels_);
    panels_.clear();
    for (const Panel& p : panels) {
        TForm1& form = p.controller->form();
        form.on_close_query = nullptr;
        line_.remove_device(p.controller->device());
        delete &form;
    }
}

void FurtherPanels::closed(PanelController* controller) {
    const auto it = std::find_if(panels_.begin(), panels_.end(),
                                 [controller](const Panel& p) { return p.controller == controller; });
    if (it == panels_.end()) return;
    panels_.erase(it);
    TForm1& form = controller->form();
    form.on_close_query = nullptr;
    line_.remove_device(controller->device());
    // Deleted once the close that asked for it is over.
    form.deleteLater();
    remember();
}

void FurtherPanels::readdress(const DeviceSession& device, std::uint8_t address) {
    for (Panel& p : panels_)
        if (&p.controller->device() == &device) p.remembered = address;
    remember();
}

std::vector<PanelController*> FurtherPanels::panels() const {
    std::vector<PanelController*> all;
    for (const Panel& p : panels_)
        all.push_back(p.controller);
    return all;
}

void FurtherPanels::remember() {
    if (!remembering_) return;
    std::vector<std::uint8_t> addresses;
    for (const Panel& p : panels_)
        addresses.push_back(p.remembered);
    try {
        store_.devices_file().write(addresses);
    } catch (const EInOutError& e) {
        boxes_.error(e.text());
    }
}

std::vector<QRect> FurtherPanels::frames_except(const QWidget* form) const {
    std::vector<QRect> frames;
    if (main_ != nullptr) frames.push_back(main_->frameGeometry());
    for (const Panel& p : panels_) {
        const TForm1& other = p.controller->form();
        if (&other != form && other.isVisible()) frames.push_back(other.frameGeometry());
    }
    return frames;
}

QRect FurtherPanels::screen_area() const {
    const QScreen* screen = main_ != nullptr ? main_->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

QPoint FurtherPanels::place_for(QSize size) const {
    return beside_position(size, frames_except(nullptr), screen_area());
}

void FurtherPanels::keep_apart(PanelController& controller) {
    TForm1& form = controller.form();
    if (const auto at = apart_position(form.frameGeometry(), frames_except(&form), screen_area()))
        form.move(*at);
}

} // namespace zenir
