#pragma once
// The window "Поиск устройств": which port, speeds, parities and addresses to scan, a Start button with a
// progress bar and Cancel, and the devices found so far. It decides nothing by itself: Start, Cancel,
// "Подключить" and "Открыть рядом" go to its owner through the callbacks, and the owner feeds progress and
// devices back in.

#include "scanner.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace zenir {

inline const QString kScanWindowTitle = QStringLiteral("Поиск устройств");
inline const QString kConnectText = QStringLiteral("Подключить");
inline const QString kOpenBesideText = QStringLiteral("Открыть рядом");

// Name of a model for the operator, "ЗЕНИР - Тарлон 2"; "unknown" for a code that is not served.
QString scan_model_name(std::uint8_t code);

class ScanWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScanWindow(QWidget* parent = nullptr);

    // The choices offered when the window is opened: the port list with the port in use selected, and the
    // speed and parity in use. The address range keeps what the operator chose last (first 1..247).
    void offer(const QStringList& ports, const QString& port, BaudRate baud, Parity parity,
               StopBits stop_bits);

    // The plan the fields describe; the speed or parity entry "все" tries every one.
    ScanPlan plan() const;

    void scan_started();
    void show_progress(const ScanProgress& progress);
    void add_device(const FoundDevice& device);
    void scan_finished(ScanEnd end, const QString& message);

    std::function<void(const ScanPlan&)> on_start;
    std::function<void()> on_cancel;
    std::function<void(const FoundDevice&)> on_connect;
    // "Открыть рядом": the devices selected, in the list's order, each for a panel of its own.
    std::function<void(const std::vector<FoundDevice>&)> on_open_beside;

    QComboBox* port_box;
    QComboBox* speed_box;  // the speed list's entries, then "все"
    QComboBox* parity_box; // "Нет", "Четный", "Нечетный", then "все"
    QSpinBox* first_address;
    QSpinBox* last_address;
    QPushButton* start_button;
    QPushButton* cancel_button;
    QProgressBar* progress_bar;
    QLabel* progress_label;
    QTreeWidget* device_list;
    QPushButton* connect_button;
    QPushButton* open_beside_button;

    const std::vector<FoundDevice>& devices() const { return devices_; }

    // Extra wait per address beyond the reply time.
    int margin_ms = kScanMarginMs;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window widened, as far as its screen allows, until the list's columns show their texts whole.
    void fit_columns();
    void connect_item(const QTreeWidgetItem* item);
    // The found device an item of the list shows; nullptr for none.
    const FoundDevice* device_of(const QTreeWidgetItem* item) const;
    void open_selected();

    std::vector<FoundDevice> devices_;
    StopBits stop_bits_ = StopBits::sb1;
    int total_ms_ = 0;
};

} // namespace zenir
