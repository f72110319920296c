#pragma once
// The help window: the hot keys of the main window. One instance, hidden until F1, stays on top and does not
// block the main window.

#include <QWidget>

class QPushButton;

namespace zenir {

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the window without blocking and brings it to the front.
    void show_help();
    // "Закрыть": hides the window.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centred_ = false;
};

// Font of the program's labels: bold "MS Sans Serif" with the given character height in pixels; where that
// face is missing the system's sans-serif stands in.
QFont panel_font(int pixel_height, bool bold = true);

} // namespace zenir
