/*
 * Keeps a table's first column readable by laying an opaque overlay with copies of its labels over
 * the viewport. The copies are made once, with the text and alignment the labels have at
 * construction. `place` shows, arranges or hides them, and runs on horizontal scrolling and when
 * the content is resized or laid out. The area needs its content widget beforehand, since the
 * event filter is installed on it.
 */
#include "pinned_names.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace zenir {

namespace {
constexpr int kGap = 8; // between the names and the first column that shows beside them
}

PinnedNames::PinnedNames(QScrollArea* area, QList<QLabel*> names)
    : QObject(area), area_(area), names_(std::move(names)), overlay_(new QWidget(area->viewport())) {
    overlay_->setObjectName(QStringLiteral("pinned_names"));
    overlay_->setAutoFillBackground(true);
    overlay_->hide();
    for (const QLabel* name : names_) {
        auto* copy = new QLabel(name->text(), overlay_);
        copy->setAlignment(name->alignment());
        copies_ << copy;
    }
    area_->widget()->installEventFilter(this);
    connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PinnedNames::place);
}

bool PinnedNames::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) place();
    return QObject::eventFilter(watched, event);
}

void PinnedNames::place() {
    const bool scrolled = area_->horizontalScrollBar()->value() > 0;
    overlay_->setVisible(scrolled && !names_.isEmpty());
    if (!scrolled || names_.isEmpty()) return;
    QWidget* content = area_->widget();
    int top = INT_MAX, bottom = 0, right = 0;
    for (const QLabel* name : names_) {
        // Measured within the content, so the sideways scroll position does not enter. Names at 30
        // and 50, each 20 high, give top 30 and bottom 69, hence a height of 69 - 30 + 1 = 40.
        const QRect at(name->mapTo(content, QPoint(0, 0)), name->size());
        top = std::min(top, at.top());
        bottom = std::max(bottom, at.bottom());
        right = std::max(right, at.right());
    }
    // Where the names stand when the columns are not scrolled.
    overlay_->setGeometry(0, top + content->y(), right + kGap, bottom - top + 1);
    for (int i = 0; i < names_.size(); ++i) {
        const QPoint at = names_[i]->mapTo(content, QPoint(0, 0));
        // The overlay starts at the topmost name, so its top is taken off: 30 and 50 become 0 and
        // 20.
        copies_[i]->setGeometry(QRect(QPoint(at.x(), at.y() - top), names_[i]->size()));
    }
    overlay_->raise();
}

} // namespace zenir
