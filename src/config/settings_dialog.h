#pragma once
// The settings dialog TForm4 ("Настройки"): port, line settings, device address, poll time-out, splash time
// and the "Фильтр" option. It changes nothing by itself: "Применить" and "OK" call Settings, which the main
// window sets; the poll cycle then applies the fields at its next start.

#include "spin_edit.h"

#include <QWidget>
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

    // Set by the main window: asks for the fields to be applied. Must not throw (a stray exception is shown
    // in the standard error box here so that it never reaches the event loop).
    std::function<void()> Settings;

    // Replaces the port list with the given names in upper case, leaving no entry selected.
    void fill_ports(const QStringList& ports);

    // The selected port entry in upper case with codes 0 to 32 removed at both ends; empty without a
    // selection.
    QString selected_port() const;

    // Handlers.
    void FormShow();     // takes the Dialog snapshot
    void Button1Click(); // "Назад": puts the snapshot back and hides
    void Button2Click(); // "Применить"
    void Button3Click(); // "По умолчанию"
    void Button4Click(); // "OK"

    // Dialog snapshot; a list without a selection is 255.
    std::uint8_t snap_port = 255;
    std::uint8_t snap_speed = 255;
    std::uint8_t snap_parity = 255;
    std::uint8_t snap_stop = 255;
    std::uint8_t snap_splash = 0;
    std::uint8_t snap_address = 0;
    std::uint16_t snap_timeout = 0;

    QLabel* Label5;
    ShapeFrame* Shape1;
    QLabel* Label12;
    SpinEdit* SpinEdit3; // device address 1..247
    QLabel* Label1;
    QComboBox* ComboBox1; // ports
    QLabel* Label4;
    QComboBox* ComboBox3; // parity
    QLabel* Label2;
    QComboBox* ComboBox2; // speed
    QLabel* Label3;
    QComboBox* ComboBox4; // stop bits
    QLabel* Label8;
    ShapeFrame* Shape2;
    QLabel* Label11;
    SpinEdit* SpinEdit1; // poll time-out 50..1500 ms
    QLabel* Label9;
    QCheckBox* CheckBox1; // "Фильтр"
    QLabel* Label13;
    QLabel* Label7;
    SpinEdit* SpinEdit2; // splash time 1..15 s
    QLabel* Label10;
    QLabel* Label14;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button2;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void call_settings();
    void typed(QComboBox* box, const QString& text);
};

} // namespace zenir
