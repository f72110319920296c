#pragma once
// The dialog "Добавить устройство" (Ctrl+N, the control strip's menu): it asks for the address of a further
// controller on the line. Whether a panel may open for it its owner decides: an address refused (one that a
// panel shows already) is said in the dialog, which stays open; an accepted one closes it and is handed on.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QSpinBox;

namespace zenir {

inline const QString kAddDeviceTitle = QStringLiteral("Добавить устройство");

// How wide a window must be for its title to show whole in its title bar.
int title_width(const QWidget& window);

class AddDeviceDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddDeviceDialog(QWidget* parent = nullptr);

    // Shows the dialog (without blocking) with `suggested` in the address field.
    void ask(std::uint8_t suggested);

    // Why the address may not be opened, empty when it may; unset: every address may.
    std::function<QString(std::uint8_t)> refusal;
    // The address accepted.
    std::function<void(std::uint8_t)> on_open;

    QSpinBox* address;
    QLabel* message; // the reason an address was refused
    QPushButton* open_button;

    void accept() override;
};

} // namespace zenir
