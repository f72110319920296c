#pragma once
// The main window: the controller's panel without a frame. It creates the panel's parts (pictures, keypad,
// display image, lost-link frame, control strip, status and slave lines, clock panel) and wires them: the
// scaler scales them, the keypad view holds the key queue it hands to the poll cycle, the window group
// minimises the program's windows together and the drag moves the window with the mouse. It switches the
// layout per model.

#include "clock_panel.h"
#include "control_strip.h"
#include "controller_model.h"
#include "display_image.h"
#include "help_window.h"
#include "keypad_view.h"
#include "panel_scaler.h"
#include "status_line.h"
#include "window_drag.h"
#include "window_group.h"

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zenir {

struct PanelLayout;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    KeyQueue& key_queue() { return keypad_->queue(); }
    KeyInput& keys() { return keypad_->input(); }
    TForm3& help_window() { return *help_; }

    // Layout switch for an identified model: clock panel, the model's panel and keypad, strip place. The
    // display's fresh picture comes from the device's producer.
    void apply_layout(std::uint8_t model);
    // Shows keypad set 1..4 and hides every other key button; any other value changes nothing.
    void buttons_hide(std::uint8_t set) { keypad_->show_keypad(set); }

    void set_lost_frame_visible(bool visible) { Image4->setVisible(visible); }
    void set_slave_line(const QString& text, bool visible);
    // New slave line text; its visibility stays.
    void set_slave_text(const QString& text);
    // Restarts Timer4 and shows the status text in lblInfo.
    void show_status_line(const QString& status_text) { status_->show_text(status_text); }
    // A text that stands on the status line while it is set (empty: none).
    void set_standing_status(const QString& text) { status_->set_standing(text); }
    const StatusLine& status_line() const { return *status_; }
    // Image1 takes a copy of the picture and sizes itself to it.
    void set_display_picture(const QImage& picture) { display_->set_picture(picture); }
    void set_pc_clock(const QString& date, const QString& time) { clock_->set_pc_clock(date, time); }
    void set_device_clock(const QString& date, const QString& time) { clock_->set_device_clock(date, time); }

    // Toggles the frame and gives the client area back its model's size.
    void WinCycleBorder();
    // Puts Image1's picture on the clipboard; before the first picture the clipboard is left empty.
    void copy_display() { display_->copy(); }
    // Minimises every top-level window of the application; restoring any of them restores them all.
    void minimise_application() { group_->minimise(); }
    void show_help() { help_->show_help(); }

    void FormMouseDown(QWidget* sender, const QPointF& screen_pos);
    void FormMouseMove(QWidget* sender, const QPointF& screen_pos, const QPoint& pos);
    void FormMouseUp();
    void Image6MouseDown(int x, int y) { strip_->click(x, y); }
    void Timer2Timer();
    void Timer4Timer() { status_->Timer4Timer(); }

    bool framed() const { return !windowFlags().testFlag(Qt::FramelessWindowHint); }

    // The panel's scale in percent (100, 150, 200 or 300): every place, size, picture and font of the panel
    // is scaled; the window keeps its top-left corner. Other values change nothing.
    void set_scale(int percent) { scaler_->set_scale(percent); }
    int scale() const { return scaler_->scale(); }
    // A scale chosen by the user (Ctrl+Plus, Ctrl+Minus, Ctrl+0, the strip's menu): set, reported, and the
    // window moved the least distance onto its screen. A step whose panel does not fit the screen's available
    // area is not offered and changes nothing.
    void choose_scale(int percent) { scaler_->choose_scale(percent); }
    // Whether the panel at `percent`, with the window's frame when it has one, fits its screen's available
    // area. 100 % always counts as fitting.
    bool fits_screen(int percent) const { return scaler_->fits_screen(percent); }

    std::function<void()> on_toggle_view; // F8
    std::function<void()> on_show_settings;
    std::function<void()> on_close_query;     // FormCloseQuery
    std::function<void(int)> on_scale_chosen; // to remember the user's choice
    std::function<void()> on_toggle_monitor;  // F6: the link monitor
    std::function<void()> on_show_scan;       // F7: "Поиск устройств"
    std::function<void()> on_add_device;      // Ctrl+N, the strip's menu: a further controller's panel
    // Home/End selected another unit: the slave line's new text goes to the panel's device, whose state the
    // panel shows (without it the text is shown at once).
    std::function<void(const QString&)> on_unit_selected;
    // Whether another panel shows the address; PageUp and PageDown step over it.
    std::function<bool(std::uint8_t)> on_address_taken;

    // Shows the window with its top-left corner at `at` instead of the middle of the screen.
    void show_at(QPoint at);

signals:
    // The operator dragged the panel to another place or chose its scale: it stays where he put it.
    void placed_by_operator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void create_controls();
    void connect_parts();
    void model_branch(const ControllerModel& model);
    void show_settings();
    void show_scan();

    WindowDrag drag_;

public:
    // The drag state: a button went down on the panel and is not yet released.
    std::uint8_t& dragging = drag_.dragging;

    // One-shot timer: minimise 200 ms after a click on the strip.
    QTimer Timer2;

private:
    PanelScaler* scaler_ = nullptr;
    KeypadView* keypad_ = nullptr;
    ControlStrip* strip_ = nullptr;
    std::unique_ptr<ClockPanel> clock_;
    WindowGroup* group_ = nullptr;
    std::unique_ptr<TForm3> help_;
    std::uint8_t model_ = 0; // the model of the last layout switch
    bool shown_ = false;     // shown once
    bool placed_ = false;    // placed by show_at, not centred on the screen

    // The panel pictures, one per row of the layouts table, with the layout that shows it.
    std::vector<std::pair<const PanelLayout*, QLabel*>> pictures_;
    QLabel* Image1 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* lblSlaveInfo = nullptr;
    DisplayImage* display_ = nullptr;
    StatusLine* status_ = nullptr;
};

} // namespace zenir
