#pragma once
// A window of the program wholly on its screen: at a system scale of 2 a laptop's screen has room for a
// window of 960 x 540 or so, less than some windows ask for.

class QWidget;

namespace zenir {

// Makes the window no larger than its screen's available area (nor smaller than it can be) and moves it the
// least distance onto that area.
void keep_within_screen(QWidget& window);

} // namespace zenir
