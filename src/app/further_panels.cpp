#include "further_panels.h"

#include "line_session.h"
#include "main_window.h"
#include "panel_scale.h"
#include "runtime_text.h"
#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace zenir {

FurtherPanels::FurtherPanels(LineSession& line, SettingsStore& store, MessageBoxes& boxes, QObject* parent)
    : QObject(parent), line_(line), store_(store), boxes_(boxes) {}

FurtherPanels::~FurtherPanels() {
    close_all();
}

void FurtherPanels::set_main(TForm1& main) {
    main_ = &main;
    placement_.set_main(&main);
    main.installEventFilter(this);
    connect(&main, &TForm1::placed_by_operator, this, [this] { placed_by_operator(*main_); });
}

PanelController* FurtherPanels::open(std::uint8_t address) {
    // A panel the operator asks for: the panels shown stay where they are.
    arranging_ = false;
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
    auto* controller = new PanelController(*form, *device, line_);
    form->on_scale_chosen = [this](int percent) { store_.remember_scale(percent); };
    form->on_close_query = [this, controller] { closed(controller); };
    TForm1* shown = form.release();
    connect(shown, &TForm1::placed_by_operator, this, [this, shown] { placed_by_operator(*shown); });
    const bool restored = restore_place(*shown, address);
    panels_.push_back({controller, address, restored});
    placement_.add(shown);
    if (on_opened) on_opened(*controller);
    if (!restored) shown->show_at(placement_.place_for(shown->frameGeometry().size()));
    // Its size comes with its model: the panels are placed anew then.
    shown->installEventFilter(this);
    return controller;
}

void FurtherPanels::open_all(const std::vector<std::uint8_t>& addresses) {
    if (main_ != nullptr && !main_by_operator_)
        main_by_operator_ = restore_place(*main_, line_.main_device().address());
    arranging_ = !main_by_operator_;
    // The list is left as it is: an address that cannot open now (the main panel's) may open at another
    // start.
    for (std::uint8_t address : addresses)
        open_panel(address);
    arrange_soon();
}

void FurtherPanels::close_all() {
    // Taken out first: deleting a panel must not find itself in the list.
    auto panels = std::move(panels_);
    panels_.clear();
    placement_.clear();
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
    placement_.remove(&form);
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

bool FurtherPanels::restore_place(TForm1& form, std::uint8_t address) {
    const auto place = store_.panel_place(address);
    if (!place) return false;
    if (place->scale != 0) form.set_scale(valid_scale_step(place->scale, form.scale()));
    std::vector<QRect> areas;
    for (const QScreen* s : QGuiApplication::screens())
        areas.push_back(s->availableGeometry());
    const QRect remembered(place->at, form.frameGeometry().size());
    const QPoint at = restored_position(remembered, areas, placement_.screen_area());
    if (form.isVisible())
        form.move(at);
    else
        form.show_at(at);
    return true;
}

void FurtherPanels::placed_by_operator(TForm1& form) {
    arranging_ = false;
    if (&form == main_) main_by_operator_ = true;
    for (Panel& p : panels_)
        if (&p.controller->form() == &form) p.by_operator = true;
    // Once a scale change has moved the panel onto its screen.
    QTimer::singleShot(0, &form, [this, &form] { remember_place(form); });
}

void FurtherPanels::remember_place(TForm1& form) {
    const DeviceSession* device = nullptr;
    if (&form == main_) device = &line_.main_device();
    for (const Panel& p : panels_)
        if (&p.controller->form() == &form) device = &p.controller->device();
    if (device != nullptr) store_.remember_panel_place(device->address(), {form.pos(), form.scale()});
}

bool FurtherPanels::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched->isWidgetType()) arrange_soon();
    return false;
}

void FurtherPanels::arrange_soon() {
    if (arrange_due_) return;
    arrange_due_ = true;
    QTimer::singleShot(0, this, [this] {
        arrange_due_ = false;
        arrange();
    });
}

void FurtherPanels::arrange() {
    if (main_ == nullptr || (arranging_ && tile())) return;
    keep_apart();
}

bool FurtherPanels::tile() {
    // Only with the main panel and the panels of the start on the screen: nothing else to keep clear of.
    std::vector<QWidget*> forms{main_};
    for (const Panel& p : panels_) {
        if (p.by_operator) return false;
        if (p.controller->form().isVisible()) forms.push_back(&p.controller->form());
    }
    if (!placement_.other_windows().empty()) return false;
    std::vector<QSize> sizes;
    for (const QWidget* form : forms)
        sizes.push_back(form->frameGeometry().size());
    return placement_.tile(forms, sizes);
}

void FurtherPanels::keep_apart() {
    // The panels the program placed, in the order opened: one that covers another moves beside the others.
    std::vector<QWidget*> placed;
    for (const Panel& p : panels_)
        if (!p.by_operator) placed.push_back(&p.controller->form());
    placement_.keep_apart(placed);
}

} // namespace zenir
