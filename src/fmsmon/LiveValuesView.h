#pragma once
// The latest T1 and T2 values as a table: name, value, unit, with the frames read and unreadable.
#include <QWidget>

#include "app/TextLine.h"
#include "fmsmon/LiveValues.h"
#include "fmsmon/ShowThrottle.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tv {

class LiveValuesView : public QWidget {
    Q_OBJECT
public:
    explicit LiveValuesView(const LiveValues& values, QWidget* parent = nullptr);

    QTreeWidget* Table;
    TextLine* Counts;

    // Shows what `values` holds, now or within half a second.
    void Refresh();
    // The value shown for field `index` of `frame` ("" before the first frame).
    QString ShownValue(LiveFrame frame, int index) const;

private:
    static constexpr int ShowEveryMs = 500;
    void Show();

    const LiveValues& values_;
    // Frames come several times a second; people read the values at most a few times a second.
    ShowThrottle throttle_{ShowEveryMs, [this] { Show(); }};
    QTreeWidgetItem* groups_[LiveFrameCount] = {};
    qsizetype widestValue_ = 0;  // characters of the longest value shown
};

}  // namespace tv
