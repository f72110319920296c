#pragma once
// The main window: the controller's panel without a frame. It owns every control of the panel (pictures, key
// buttons, display image, lost-link frame, control strip, labels, clock panel) and the key queue it hands to
// the poll cycle, switches the layout per model, is dragged with the mouse and maps the keyboard through
// KeyInput.

#include "controller_model.h"
#include "help_window.h"
#include "key_input.h"
#include "key_queue.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zenir {

class KeyButton;
class ShapeRect;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    KeyQueue& key_queue() { return key_queue_; }
    KeyInput& keys() { return keys_; }
    TForm3& help_window() { return *help_; }

    // Layout switch for an identified model: clock panel, the model's panel and keypad, on_load_symbols,
    // strip place.
    void apply_layout(std::uint8_t model);
    // Shows keypad set 1..4 and hides every other key button; any other value changes nothing.
    void buttons_hide(std::uint8_t set);

    void set_lost_frame_visible(bool visible);
    void set_slave_line(const QString& text, bool visible);
    // New slave line text; its visibility stays.
    void set_slave_text(const QString& text);
    // Restarts Timer4 and shows the status text in lblInfo.
    void show_status_line(const QString& status_text);
    // Image1 takes a copy of the picture and sizes itself to it.
    void set_display_picture(const QImage& picture);
    void set_pc_clock(const QString& date, const QString& time);
    void set_device_clock(const QString& date, const QString& time);

    // Toggles the frame and gives the client area back its model's size.
    void WinCycleBorder();
    // Puts Image1's picture on the clipboard; before the first picture the clipboard is left empty.
    void copy_display();
    // Minimises every top-level window of the application; restoring any of them restores them all.
    void minimise_application();
    void show_help();

    void FormMouseDown(QWidget* sender, const QPointF& screen_pos);
    void FormMouseMove(QWidget* sender, const QPointF& screen_pos, const QPoint& pos);
    void FormMouseUp();
    void Image6MouseDown(int x, int y);
    void Timer2Timer();
    void Timer4Timer();

    bool framed() const { return !windowFlags().testFlag(Qt::FramelessWindowHint); }

    // The panel's scale in percent (100, 150, 200 or 300): every place, size, picture and font of the panel
    // is scaled; the window keeps its top-left corner. Other values change nothing.
    void set_scale(int percent);
    int scale() const { return scale_; }
    // A scale chosen by the user (Ctrl+Plus, Ctrl+Minus, Ctrl+0, the strip's menu): set, reported, and the
    // window moved the least distance onto its screen. A step whose panel does not fit the screen's available
    // area is not offered and changes nothing.
    void choose_scale(int percent);
    // Whether the panel at `percent`, with the window's frame when it has one, fits its screen's available
    // area. 100 % always counts as fitting.
    bool fits_screen(int percent) const;

    std::function<void()> on_load_symbols;
    std::function<void()> on_toggle_view; // F8
    std::function<void()> on_show_settings;
    std::function<void()> on_close_query;     // FormCloseQuery
    std::function<void(int)> on_scale_chosen; // to remember the user's choice
    std::function<void()> on_toggle_monitor;  // F6: the link monitor
    std::function<void()> on_show_scan;       // F7: "Поиск устройств"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void create_controls();
    void set_client_size(QSize size);
    // Places a control at its box on the unscaled panel (or only its top-left corner, for a label that sizes
    // itself to its text); the scaled place follows.
    void place(QWidget* w, const QRect& box);
    void place_at(QWidget* w, QPoint corner);
    QLabel* scale_label(const QString& name, int pixel_height, const QColor& colour);
    void show_scale_menu();
    void repaint_scaled();
    void show_display();
    // Moves the window the least distance that puts it wholly on its screen's available area.
    void keep_on_screen();
    void restore_together();
    void set_clock_panel_visible(bool visible);
    void model_branch(const ControllerModel& model);
    void move_six_keys(const std::array<QPoint, 6>& places);
    void show_settings();
    void show_scan();

public:
    // Window-drag state: a button went down on the panel and is not yet released; the
    // pointer's and the window's screen positions at that moment.
    std::uint8_t dragging = 0;
    std::int32_t drag_cursor_x = 0, drag_cursor_y = 0;
    std::int32_t drag_left = 0, drag_top = 0;

    // One-shot timers: minimise after a strip click, the S key's long press, the status line's 2 s.
    QTimer Timer2;
    QTimer Timer3;
    QTimer Timer4;

private:
    KeyQueue key_queue_;
    KeyInput keys_;
    std::uint8_t model_ = 0; // the model of the last layout switch
    std::unique_ptr<TForm3> help_;
    bool centred_ = false;
    std::vector<QPointer<QWidget>> minimised_together_; // the other windows that F4 minimised

    QLabel* Image1 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image6 = nullptr;
    QLabel* imgScale = nullptr; // the strip's scale choice, left of Image6 and shown with it
    QLabel* lblInfo = nullptr;
    QLabel* lblSlaveInfo = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblZEV_Date = nullptr;
    QLabel* lblZEV_Time = nullptr;
    std::array<QWidget*, 6> pictures_{}; // Image9, Image8, Image7, Image5, Image3, Image2
    std::array<QWidget*, 9> clock_panel_{};
    QImage display_;

    // The unscaled panel: what set_scale scales.
    int scale_ = 100;
    QSize client_base_;
    QHash<QWidget*, QRect> base_boxes_;
    QHash<QWidget*, QPoint> base_corners_;
    QHash<QWidget*, int> base_font_px_;
    QHash<QWidget*, QImage> base_pictures_; // panel pictures and the lost-link frame, resampled smoothly
    QHash<QWidget*, QImage> base_faces_;    // key faces, resampled smoothly
    QImage strip_;                          // the strip's picture, enlarged dot by dot
};

} // namespace zenir
