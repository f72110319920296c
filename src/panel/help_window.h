#pragma once
// The help window: every hot key of the main window, made from the table of the panel's commands. One
// instance, hidden until F1, stays on top and does not block the main window.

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
    // Escape closes the window, as it closes the program's dialogs.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool centred_ = false;
};

} // namespace zenir
