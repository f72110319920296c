#pragma once
// Row names that stay in sight while a table of labels scrolls sideways under them: once the columns are
// scrolled, copies of the names are shown over the viewport's left edge, each at its row, so every value
// can still be read against its name.

#include <QList>
#include <QObject>

class QLabel;
class QScrollArea;
class QWidget;

namespace zenir {

class PinnedNames : public QObject {
public:
    // `names`: the labels of the first column of the area's widget.
    PinnedNames(QScrollArea* area, QList<QLabel*> names);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QScrollArea* area_;
    QList<QLabel*> names_;
    QWidget* overlay_;
    QList<QLabel*> copies_;
};

} // namespace zenir
