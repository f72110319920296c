#pragma once
// The further panels of the line: one frameless panel window for each further controller, opened beside the
// panels shown, closed and forgotten by the operator (F5, the strip, the window's close box). Their addresses
// are remembered in "devices" beside "config", so that they open again at the next start.
//
// Placing: a panel goes where the operator last put the panel of its address (the user's own file), on the
// screens there are now. The others the program places: the panels opened at start are laid out with the
// main panel in rows (or columns) with none covering another, laid out again as their models' sizes become
// known, until the operator puts a panel somewhere himself or opens another; a panel opened later goes beside
// the panels and the program's other windows; where the screen has no room, cascaded.

#include "message_box.h"
#include "panel_controller.h"
#include "panel_placement.h"
#include "settings_store.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

namespace zenir {

class LineSession;
class TForm1;

class FurtherPanels : public QObject {
    Q_OBJECT
public:
    FurtherPanels(LineSession& line, SettingsStore& store, MessageBoxes& boxes, QObject* parent = nullptr);
    ~FurtherPanels() override;

    // The main panel: the others go beside it and start at its scale.
    void set_main(TForm1& main);
    // Whether the panels' addresses are written to "devices" as panels open, close and change address; a
    // run with its panels from the command line leaves the file as it is.
    void set_remembering(bool remembering) { remembering_ = remembering; }

    // Opens a panel for the controller at `address`, beside the panels shown. Nullptr when the line serves
    // its most devices already or another panel shows that address.
    PanelController* open(std::uint8_t address);
    // Panels for these addresses, opened one after the other at start ("devices" or the command line) and
    // laid out with the main panel; "devices" is not written.
    void open_all(const std::vector<std::uint8_t>& addresses);
    // The program ends: every panel closes and none is forgotten.
    void close_all();
    // A panel's settings were applied with another address: it is remembered under that one.
    void readdress(const DeviceSession& device, std::uint8_t address);

    // The further panels, in the order opened.
    std::vector<PanelController*> panels() const;

    // Sets on a new panel what it asks of the program as a whole (settings, scan, monitor, another panel).
    std::function<void(PanelController&)> on_opened;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Panel {
        PanelController* controller;
        std::uint8_t remembered; // its address in "devices"
        bool by_operator;        // put where it is by the operator, now or at an earlier start
    };
    PanelController* open_panel(std::uint8_t address);
    // The operator closed a panel: its device is no longer polled and it is forgotten.
    void closed(PanelController* controller);
    void remember();
    // Puts `form` where the operator last put the panel of `address`; false when he never did.
    bool restore_place(TForm1& form, std::uint8_t address);
    // The operator put a panel somewhere: it stays there, also at the next start.
    void placed_by_operator(TForm1& form);
    void remember_place(TForm1& form);
    // A panel changed its size (its model, its scale): the panels are placed anew once events are handled.
    void arrange_soon();
    // The panels at start laid out with the main panel, or a panel that came to cover another moved beside
    // the others.
    void arrange();
    bool tile();
    void keep_apart();

    LineSession& line_;
    SettingsStore& store_;
    MessageBoxes& boxes_;
    TForm1* main_ = nullptr;
    bool remembering_ = true;
    bool main_by_operator_ = false;
    bool arranging_ = false;   // the panels of the start are laid out with the main panel
    bool arrange_due_ = false; // an arrange() is on its way
    std::vector<Panel> panels_;
    PanelPlacement placement_;
};

} // namespace zenir
