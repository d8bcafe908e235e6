/*
 * Builds a tree with one group per live frame and one row per field, then rewrites only the value
 * column as data arrives. Refresh merely tells the throttle that something changed; the throttle's
 * callback runs Show, which pulls the current values through the reference taken at construction,
 * so that object must outlive the view. Rows and values are matched by position alone, so the
 * fields and values of a frame must keep the same order.
 */
#include "fmsmon/LiveValuesView.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tv {

namespace {

// Indexed by the numeric value of LiveFrame, so the titles must stand in the enum's order.
const char* GroupTitles[LiveFrameCount] = {"T1 instant values", "T2 totals"};

}  // namespace

LiveValuesView::LiveValuesView(const LiveValues& values, QWidget* parent)
    : QWidget(parent), values_(values)
{
    Table = new QTreeWidget(this);
    Table->setObjectName(QStringLiteral("LiveValues"));
    Table->setColumnCount(3);
    Table->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"),
                            QStringLiteral("Unit")});
    Table->setRootIsDecorated(true);
    Table->setUniformRowHeights(true);
    Table->setSelectionMode(QAbstractItemView::NoSelection);
    Table->setFocusPolicy(Qt::NoFocus);
    Table->header()->setStretchLastSection(false);
    Table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Sized to their contents by Refresh, not by the header: a header sized to contents measures
    // every row again for every value set, several times a second.
    Table->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    Table->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    for (int f = 0; f < LiveFrameCount; ++f) {
        const LiveFrame frame = static_cast<LiveFrame>(f);
        groups_[f] = new QTreeWidgetItem(Table, {QString::fromLatin1(GroupTitles[f])});
        groups_[f]->setFirstColumnSpanned(true);
        for (const ValueField& field : values_.Fields(frame)) {
            auto* item = new QTreeWidgetItem(groups_[f]);
            item->setText(0, QString::fromStdString(field.name));
            item->setText(2, QString::fromStdString(field.unit));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        groups_[f]->setExpanded(true);
    }
    // The value cells are still empty here, so this gives the column its starting width from the
    // header; Show widens it later. Units never change, so column 2 is measured only this once.
    Table->resizeColumnToContents(1);
    Table->resizeColumnToContents(2);

    Counts = new TextLine(this);
    Counts->setObjectName(QStringLiteral("LiveValuesCounts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Table, 1);
    layout->addWidget(Counts);
    // Fills the counts line before any frame arrives. Show also reports to the throttle that it
    // has shown, which is why the reset must come after it.
    Show();
    throttle_.Reset();  // the first frame is shown at once
}

void LiveValuesView::Refresh()
{
    throttle_.Changed();
}

void LiveValuesView::Show()
{
    throttle_.Shown();
    bool wider = false;
    for (int f = 0; f < LiveFrameCount; ++f) {
        const std::vector<std::string>& shown = values_.Values(static_cast<LiveFrame>(f));
        for (int i = 0; i < groups_[f]->childCount(); ++i) {
            // Fewer values than rows is allowed: the rows left over show blank.
            const QString text = i < static_cast<int>(shown.size())
                                     ? QString::fromLatin1(shown[i].data(),
                                                           static_cast<qsizetype>(shown[i].size()))
                                     : QString();
            QTreeWidgetItem* item = groups_[f]->child(i);
            // Cells whose text is unchanged are left alone, sparing the tree an update.
            if (item->text(1) != text) {
                item->setText(1, text);
                // Length in characters stands in for width. With a longest value of 5, "123.45"
                // raises it to 6 and triggers one measurement; a later "9.5" changes nothing, so
                // the column does not shrink.
                if (text.size() > widestValue_) {
                    widestValue_ = text.size();
                    wider = true;
                }
            }
        }
    }
    // Values keep their width from frame to frame: the column is measured only when one is longer.
    if (wider)
        Table->resizeColumnToContents(1);
    Counts->setText(QStringLiteral("Frames read: T1 %1, T2 %2; unreadable: %3")
                        .arg(values_.FramesRead(LiveFrame::T1))
                        .arg(values_.FramesRead(LiveFrame::T2))
                        .arg(values_.Unreadable()));
}

// Reads the cell, not the live values, so the result can lag behind them until the next Show. Only
// the upper bound of the index is checked; it must not be negative.
QString LiveValuesView::ShownValue(LiveFrame frame, int index) const
{
    QTreeWidgetItem* group = groups_[static_cast<int>(frame)];
    return index < group->childCount() ? group->child(index)->text(1) : QString();
}

}  // namespace tv
