#pragma once
// One panel as a view of one controller on the line: the panel state its device keeps is put on the panel as
// it changes, and the panel's keys go to its device. The same wiring serves
// the main panel and every further one; what the panel asks of the program as a whole (the settings, the
// scan, the link monitor, another panel, closing) its owner sets on the panel.

#include "device_session.h"
#include "panel_binder.h"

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
    PanelBinder binder_;
};

} // namespace zenir
