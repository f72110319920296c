#pragma once
// The two kinds of message box the program shows: its own notices (Russian text, a caption, one OK button, no
// icon) and the toolkit's standard error box ("message." under the application title, error icon).

#include <QString>

class QMessageBox;
class QWidget;

namespace zenir {

inline const QString kAppTitle = QStringLiteral("Зенир экран");

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Notice with one OK button and no icon; returns when the operator has closed it.
    virtual void notice(const QString& text, const QString& caption) = 0;
    // Standard error box: text followed by a full stop, caption kAppTitle, error icon.
    virtual void error(const QString& text) = 0;
    // Closes the notice on screen, if one is, as if OK had been pressed.
    virtual void dismiss_notice() {}
};

// The boxes on screen (QMessageBox, application-modal).
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void notice(const QString& text, const QString& caption) override;
    void error(const QString& text) override;
    void dismiss_notice() override;

private:
    QWidget* parent_;
    QMessageBox* notice_ = nullptr; // the notice being shown
};

// The text of the standard error box: a full stop is added unless the message ends with one.
QString error_box_text(const QString& message);

} // namespace zenir
