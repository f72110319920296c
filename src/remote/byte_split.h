#pragma once
// Splits bytes at each separator without copying: the pieces view the bytes given.

#include <QByteArrayView>
#include <vector>

namespace zenir {

inline std::vector<QByteArrayView> split_view(QByteArrayView bytes, QByteArrayView separator) {
    std::vector<QByteArrayView> parts;
    qsizetype from = 0;
    for (qsizetype at; (at = bytes.indexOf(separator, from)) >= 0; from = at + separator.size())
        parts.push_back(bytes.sliced(from, at - from));
    parts.push_back(bytes.sliced(from));
    return parts;
}

} // namespace zenir
