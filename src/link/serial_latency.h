#pragma once
// The serial driver's hand-over latency. A USB serial adapter of the common FTDI kind collects what it
// receives for up to 16 ms before passing it on, unless its driver is told to hand bytes over at once (the
// "low latency" flag of Linux serial drivers, which such drivers turn into a 1 ms timer). On a fast line that
// wait is longer than a whole short transaction: a reply's last bytes reach the cycle up to 16 ms late, every
// time. The flag is set while the port is open and put back as it was when it closes. Drivers that do not
// know the flag, pseudo-terminals and other systems are left as they are (there the adapter's latency is
// a setting of its driver).

namespace zenir {

class SerialLatency {
public:
    // Asks the driver of the open port `handle` for low latency; remembers whether it was changed.
    void lower(int handle);
    // Puts the flag back on `handle` if lower() changed it.
    void restore(int handle);

private:
    bool lowered_ = false;
};

} // namespace zenir
