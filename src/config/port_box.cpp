/*
 * Refills the port box from a list of PortEntry values while holding on to the operator's choice.
 * put_port_entries first asks same_entries whether anything differs; only then does it empty the
 * box, add the upper-case names and tooltips, widen the drop-down list and look up the earlier
 * choice by name. Repeating a refresh with the same ports leaves the items as they are.
 */
#include "port_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace zenir {
namespace {

bool same_entries(const QComboBox& box, const std::vector<PortEntry>& entries) {
    if (box.count() != static_cast<int>(entries.size())) return false;
    for (int i = 0; i < box.count(); ++i) {
        const PortEntry& e = entries[static_cast<std::size_t>(i)];
        if (box.itemText(i) != e.name.toUpper() || box.itemData(i, Qt::ToolTipRole).toString() != e.tooltip)
            return false;
    }
    return true;
}

// The drop-down list gets the width of its longest entry, at least the box's own.
void widen_list(QComboBox& box) {
    const QFontMetrics metrics(box.view()->font());
    int widest = 0;
    for (int i = 0; i < box.count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box.itemText(i)));
    const int margins = 4 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                        box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    box.view()->setMinimumWidth(std::max(box.width(), widest + margins));
}

} // namespace

bool put_port_entries(QComboBox& box, const std::vector<PortEntry>& entries, bool keep_selection) {
    if (same_entries(box, entries)) {
        if (!keep_selection) box.setCurrentIndex(-1);
        return false;
    }
    // The selected item's own text is used because the edit field may show a shortened form of it.
    const QString wanted = box.currentIndex() >= 0 ? box.itemText(box.currentIndex()) : box.currentText();
    box.clear();
    for (const PortEntry& e : entries)
        box.addItem(e.name.toUpper(), QVariant());
    for (int i = 0; i < box.count(); ++i)
        box.setItemData(i, entries[static_cast<std::size_t>(i)].tooltip, Qt::ToolTipRole);
    widen_list(box);
    const int found = keep_selection && !wanted.isEmpty() ? box.findText(wanted, Qt::MatchFixedString) : -1;
    // Filling an empty box selects its first item, so -1 must be set explicitly; that also clears
    // the edit field, which is why the wanted text is put back afterwards.
    box.setCurrentIndex(found);
    if (found < 0 && keep_selection && box.isEditable()) box.setEditText(wanted);
    return true;
}

} // namespace zenir
