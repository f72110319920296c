#pragma once
// The settings window's port box as the port list fills it: every entry readable although the box itself is
// narrow (its tooltip names the port in full, the drop-down list is as wide as the longest entry), and the
// operator's choice kept by name when the list is read afresh.

#include "port_list.h"

#include <vector>

class QComboBox;

namespace zenir {

// Replaces the box's entries with `entries` (texts in upper case, each with its tooltip) and widens the
// drop-down list to the longest entry. With keep_selection the entry selected before is selected again by
// name, letter case ignored; when it is no longer listed no entry is selected and its name stays in the
// edit field, so that it is selected again once it comes back. Without keep_selection no entry is
// selected. Returns whether the entries changed; unchanged entries leave the box untouched.
bool put_port_entries(QComboBox& box, const std::vector<PortEntry>& entries, bool keep_selection);

} // namespace zenir
