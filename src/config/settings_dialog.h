#pragma once
// The settings dialog TForm4 ("Настройки"): port, line settings, device address, poll time-out, splash time
// and the "Фильтр" option. It edits a copy of the settings in use and changes nothing by itself: "Применить"
// and "OK" hand the shown settings back with `applied`; the poll cycle then applies them at its next start.
// Only this window reads or writes its controls. The controls keep the object names of the original form
// ("ComboBox1", "SpinEdit3", ...).

#include "message_box.h"
#include "port_list.h"
#include "settings.h"
#include "spin_edit.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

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

    // Where the window's own notices go (a typed network entry that is not valid); without one they are
    // shown on screen.
    MessageBoxes* boxes = nullptr;

    // Shows a copy of `settings` to edit: the port entry the settings name (an entry the list does not hold
    // stays named in the edit field, unselected), the line settings and the numbers limited to their fields'
    // ranges. "Фильтр" keeps its state: it is on at every start and changes only by the operator's hand.
    void edit(const Settings& settings);
    // The settings shown: the copy with what the controls hold; a list without a selected entry keeps the
    // copy's setting.
    Settings shown() const;

    // Replaces the port list with the given names in upper case, leaving no entry selected.
    void fill_ports(const QStringList& ports);
    // Replaces the port list as put_port_entries does; returns whether the entries changed.
    bool set_port_entries(const std::vector<PortEntry>& entries, bool keep_selection);
    // Adds a network entry that the list does not hold yet (see add_network_entry).
    void add_port_entry(const QString& entry);
    // The port list's entries.
    QStringList port_entries() const;
    // The port list's drop-down is open (the list is then not replaced under the operator's pointer).
    bool port_list_open() const;

    // The selected port entry in upper case with codes 0 to 32 removed at both ends; empty without a
    // selection.
    QString selected_port() const;

    // Shows the seven settings of "config": the port entry named values.port (no selection when none is),
    // the line settings, and the numbers limited to their fields' ranges.
    void show_values(const ConfigValues& values);
    // The seven settings shown; a list without a selected entry hands back the setting of `in_use`.
    ConfigValues values(const ConfigValues& in_use) const;
    // "Фильтр": the link supervision's filter of single bad replies.
    bool filter() const;

    // Handlers.
    void FormShow();         // takes the snapshot that "Назад" puts back
    void back_clicked();     // "Назад": puts the snapshot back and hides
    void apply_clicked();    // "Применить"
    void defaults_clicked(); // "По умолчанию": shows the start values, the first port
    void ok_clicked();       // "OK": applies and hides

    // The settings shown when the window opened; a port list without a selection has an empty port here
    // and is put back without one. "Фильтр" is not part of it: the box keeps its state.
    const Settings& snapshot() const { return snapshot_; }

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

signals:
    // "Применить" or "OK": the settings shown are to be put into use.
    void applied(const zenir::Settings& settings);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape closes the window as its close button does: nothing is put back and nothing is applied.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void call_settings();
    // The port box shows the selected entry whole while the operator edits it, and otherwise with the middle
    // of a name too long for it left out; its tooltip names the port in full.
    void show_port_text();
    // A text typed into the port box that selects no entry is taken when it is a valid network entry (it
    // joins the list and is selected); a text meant as a network entry (TCP: or MBTCP:) but not a valid one
    // gets its notice, and false means the settings are not to be handed back. Any other text passes as it
    // is: it names no port of the list, which the apply's own check reports.
    bool take_typed_port();
    void typed(QComboBox* box, const QString& text);
    // After the port entry changed: a network entry greys out the line settings, which it does not use,
    // and a name too long for the box is shown whole on a line of its own under the buttons.
    void follow_port();

    std::array<QWidget*, 6> line_settings_{}; // speed, parity and stop bits with their labels
    Settings copy_;                           // the settings being edited, as last handed in
    Settings snapshot_;
    QLabel* port_name_ = nullptr; // lblPortName
};

} // namespace zenir
