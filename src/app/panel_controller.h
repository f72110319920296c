#pragma once
// One panel as a view of one controller on the line: what its device publishes is drawn on the panel, the
// line's own events and the PC clock are shown on it, and its keys go to its device. The same wiring serves
// the main panel and every further one; what the panel asks of the program as a whole (the settings, the
// scan, the link monitor, another panel, closing) its owner sets on the panel.

#include "device_session.h"

#include <QObject>

namespace zenir {

class LineSession;
class TForm1;

class PanelController : public QObject {
    Q_OBJECT
public:
    // Lives as long as `form`, whose child it is.
    PanelController(TForm1& form, DeviceSession& device, LineSession& line);

    TForm1& form() { return form_; }
    DeviceSession& device() { return device_; }

private:
    TForm1& form_;
    DeviceSession& device_;
};

} // namespace zenir
