#pragma once
// The bus scan: asks every address of a range, at every speed and parity of a plan, for the identification
// that the poll cycle sends, and judges the replies with the poll cycle's reply check. It runs on the UI
// thread driven by the port's receive event and its own reply timer, so the window stays responsive; the
// owner routes the port's receive event to received() while a scan runs.

#include "frames.h"
#include "reply_wait.h"
#include "scan_plan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace zenir {

struct ScanProgress {
    LineSetting line; // being tried
    int address = 0;  // being asked
    int asked = 0;    // addresses asked so far, over all line settings
    int total = 0;    // addresses to ask in all (fewer once devices are found)
    int found = 0;    // devices found so far
    int garbled = 0;  // replies with a bad CRC or from another address: signs of a wrong speed or parity
    int ms_left = 0;  // upper bound of the time still to go, every remaining address waited for in full
};

enum class ScanEnd { Completed, Cancelled, PortFailed };

class Scanner : public QObject {
    Q_OBJECT
public:
    explicit Scanner(ComPort& port, QObject* parent = nullptr);
    ~Scanner() override;

    // Starts a scan (a running one is cancelled first). The port is closed and reopened with each line
    // setting of the plan; it is left open with the last one when the scan ends. Never throws: a port that
    // cannot be opened ends the scan with PortFailed and the port's message. The first request waits
    // settle_ms, while the line may still carry the reply of a transaction the scan interrupted.
    void start(const ScanPlan& plan, int settle_ms = 0);
    // Stops at once: no further request is sent. on_finished reports Cancelled.
    void cancel();
    bool running() const { return running_; }

    // The port's receive event with the count waiting.
    void received(int count);
    // The wait for the address asked is over (a reply that has begun is waited for to its end), or the line
    // has settled.
    void timeout();
    // The connection of a network link changed while the scan runs (the owner routes the link's report
    // here). Up: the request held for it has gone out now, and is waited for as long as any other. Down: the
    // scan ends with PortFailed and `reason`, since what it asks from then on would go nowhere.
    void connection(bool up, const QString& reason);

    std::function<void(const FoundDevice&)> on_found;
    std::function<void(const ScanProgress&)> on_progress;
    // How the scan ended; the message of the port's failure with PortFailed.
    std::function<void(ScanEnd, const QString&)> on_finished;

    const std::vector<FoundDevice>& found() const { return found_; }
    const ScanProgress& progress() const { return progress_; }

private:
    bool open_line();
    void ask_next();
    void judge();
    void finish(ScanEnd end, const QString& message = {});
    bool is_found(int address) const;
    int remaining_ms() const;
    void report();

    ComPort& port_;
    LinkState link_;   // frames and reply check of the identification
    KeyQueue no_keys_; // the identification carries no key
    QTimer timer_;
    QElapsedTimer since_write_;
    ScanPlan plan_;
    std::vector<FoundDevice> found_;
    ScanProgress progress_;
    std::size_t line_ = 0;
    int address_ = 0;
    ReplyWait wait_;
    bool running_ = false;
    bool waiting_ = false;
    bool settling_ = false; // before the first request: the interrupted transaction may still be on the line
};

} // namespace zenir
