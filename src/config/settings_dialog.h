#pragma once
// The settings dialog TForm4 ("Настройки"): port, line settings, device address, poll time-out, splash time
// and the "Фильтр" option. It shows settings and hands them back as values and changes nothing by itself:
// "Применить" and "OK" call Settings, which the main window sets; the poll cycle then applies the values at
// its next start. The controls keep the object names of the original form ("ComboBox1", "SpinEdit3", ...).

#include "settings_values.h"
#include "spin_edit.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace zenir {

// Frame of a group: a rectangle filled with the button-face colour.
class ShapeFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Set by the main window: asks for the shown settings to be applied. Must not throw (a stray exception is
    // shown in the standard error box here so that it never reaches the event loop).
    std::function<void()> Settings;

    // Replaces the port list with the given names in upper case, leaving no entry selected.
    void fill_ports(const QStringList& ports);
    // The port list's entries.
    QStringList port_entries() const;

    // The selected port entry in upper case with codes 0 to 32 removed at both ends; empty without a
    // selection.
    QString selected_port() const;

    // Shows settings: the port entry named values.port (no selection when none is), the line settings, and
    // the numbers limited to their fields' ranges.
    void show_values(const ConfigValues& values);
    // The settings shown; a list without a selected entry hands back the setting in use.
    ConfigValues values(const ConfigValues& in_use) const;
    // "Фильтр": the link supervision's filter of single bad replies.
    bool filter() const;

    // Handlers.
    void FormShow();         // takes the snapshot that "Назад" puts back
    void back_clicked();     // "Назад": puts the snapshot back and hides
    void apply_clicked();    // "Применить"
    void defaults_clicked(); // "По умолчанию": shows the start values, the first port
    void ok_clicked();       // "OK": applies and hides

    // Snapshot of the shown settings; a list without a selection is 255.
    std::uint8_t snap_port = 255;
    std::uint8_t snap_speed = 255;
    std::uint8_t snap_parity = 255;
    std::uint8_t snap_stop = 255;
    std::uint8_t snap_splash = 0;
    std::uint8_t snap_address = 0;
    std::uint16_t snap_timeout = 0;

    SpinEdit* address_field;      // SpinEdit3
    QComboBox* port_list;         // ComboBox1
    QComboBox* parity_list;       // ComboBox3
    QComboBox* speed_list;        // ComboBox2
    QComboBox* stop_bits_list;    // ComboBox4
    SpinEdit* timeout_ms_field;   // SpinEdit1
    QCheckBox* filter_box;        // CheckBox1
    SpinEdit* splash_s_field;     // SpinEdit2
    QPushButton* defaults_button; // Button3
    QPushButton* ok_button;       // Button4
    QPushButton* apply_button;    // Button2
    QPushButton* back_button;     // Button1

protected:
    void showEvent(QShowEvent* event) override;

private:
    void call_settings();
    void typed(QComboBox* box, const QString& text);
    // After the port entry changed: a network entry greys out the line settings, which it does not use,
    // and a name too long for the box is shown whole on a line of its own under the buttons.
    void follow_port();

    std::array<QWidget*, 6> line_settings_{}; // speed, parity and stop bits with their labels
    QLabel* port_name_ = nullptr;             // lblPortName
};

} // namespace zenir
