/*
 * Asks for a device address without blocking and hands the outcome on through two callbacks. The
 * constructor builds the widgets once, and ask prepares and shows them again for each use.
 * Pressing the open button leads to accept, which first consults refusal and either shows its
 * reason and stays open, or closes the dialog and calls on_open.
 */
#include "add_device_dialog.h"

#include "address_policy.h"
#include "screen_fit.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace zenir {

AddDeviceDialog::AddDeviceDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AddDeviceDialog"));
    setWindowTitle(kAddDeviceTitle);
    address = new QSpinBox(this);
    address->setObjectName(QStringLiteral("address"));
    address->setRange(kFirstDeviceAddress, kLastDeviceAddress);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    QPalette red = message->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    message->setPalette(red);
    message->hide();
    // A new address takes the old refusal away.
    connect(address, &QSpinBox::valueChanged, message, &QLabel::hide);

    auto* buttons = new QDialogButtonBox(this);
    open_button = buttons->addButton(QStringLiteral("Открыть"), QDialogButtonBox::AcceptRole);
    open_button->setObjectName(QStringLiteral("open_button"));
    open_button->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel_button"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AddDeviceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddDeviceDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Адрес устройства (ID):"), address);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The strut sets a least width for the fixed-size layout. It reads the window title, so the
    // title has to be set before this.
    layout->addStrut(title_width(*this));
}

int title_width(const QWidget& window) {
    // Beside the title: the window's icon and the boxes of its title bar (minimise, maximise and close on
    // some window managers even for a dialog), each about a title bar's height wide.
    const QFontMetrics caption(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // A title 150 pixels wide with a title bar 30 high gives 150 + 5 * 30 = 300.
    return caption.horizontalAdvance(window.windowTitle()) + 5 * bar;
}

void AddDeviceDialog::ask(std::uint8_t suggested) {
    address->setValue(suggested);
    // valueChanged is not emitted when the suggested address equals the one already in the field,
    // so an old refusal is hidden here as well.
    message->hide();
    show();
    keep_within_screen(*this);
    raise();
    activateWindow();
    address->setFocus();
    address->selectAll();
}

void AddDeviceDialog::accept() {
    const auto chosen = static_cast<std::uint8_t>(address->value());
    // An unset refusal counts as an empty answer; calling an empty std::function would throw.
    if (const QString refused = refusal ? refusal(chosen) : QString(); !refused.isEmpty()) {
        message->setText(refused);
        message->show();
        return;
    }
    // The base class closes the dialog first, so on_open runs when it is already hidden.
    QDialog::accept();
    if (on_open) on_open(chosen);
}

} // namespace zenir
