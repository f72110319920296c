/*
 * Shows each box from the stack in a nested event loop, during which dismiss_notice can reach the
 * open notice through notice_.
 */
#include "message_box.h"

#include <QMessageBox>

namespace zenir {

QString error_box_text(const QString& message) {
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

void QtMessageBoxes::notice(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    // A notice can open inside another's exec(); restoring the outer pointer keeps notice_ off a
    // destroyed box.
    QMessageBox* const outer = notice_;
    notice_ = &box;
    box.exec();
    notice_ = outer;
}

void QtMessageBoxes::dismiss_notice() {
    if (notice_) notice_->done(QMessageBox::Ok);
}

void QtMessageBoxes::error(const QString& text) {
    QMessageBox box(QMessageBox::Critical, kAppTitle, error_box_text(text), QMessageBox::Ok, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace zenir
