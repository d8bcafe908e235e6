/*
 * Shows a live table of FMS coverage and saves it as a text or CSV report. The constructor builds
 * the fixed rows once, and a timer that runs while the window is visible then rewrites just the
 * cells that change. Rows and coverage entries are paired by position, so the order of messages
 * and signals must stay the same for the life of the dialog. The coverage is held by reference and
 * must outlive the window.
 */
#include "canmon/CoverageDialog.h"

#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "canmon/FmsCoverage.h"

namespace tv {

namespace {

// The order here must match the header labels set in the constructor, as these values are used
// directly as column indexes.
enum Column { MessageColumn, PgnColumn, FramesColumn, PeriodColumn, StandardColumn, VerdictColumn };

QString Utf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Writes only on a difference, so a refresh that leaves a cell's text as it was causes no item
// change and no repaint for it.
void SetText(QTreeWidgetItem* item, int column, const QString& text)
{
    if (item->text(column) != text)
        item->setText(column, text);
}

}  // namespace

CoverageDialog::CoverageDialog(const FmsCoverage& coverage, std::function<std::string()> heading,
                               std::function<QString()> folder, QWidget* parent)
    : QDialog(parent), coverage_(coverage), heading_(std::move(heading)), folder_(std::move(folder))
{
    setObjectName(QStringLiteral("CoverageDialog"));
    setWindowTitle(QStringLiteral("FMS coverage"));
    setModal(false);

    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("CoverageSummary"));

    Table = new QTreeWidget(this);
    Table->setObjectName(QStringLiteral("CoverageTable"));
    Table->setHeaderLabels({QStringLiteral("Message"), QStringLiteral("PGN"),
                            QStringLiteral("Frames"), QStringLiteral("Period ms"),
                            QStringLiteral("Standard ms"),
                            QStringLiteral("Verdict, newest value")});
    Table->setUniformRowHeights(true);
    Table->setAlternatingRowColors(true);
    Table->header()->setStretchLastSection(true);

    SaveButton = new QPushButton(QStringLiteral("Save..."), this);
    SaveButton->setObjectName(QStringLiteral("SaveCoverage"));
    connect(SaveButton, &QPushButton::clicked, this, &CoverageDialog::SaveClick);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseCoverage"));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(Table, 1);
    layout->addLayout(buttons);
    resize(900, 580);

    // The interval is set but the timer is not started: showEvent starts it and hideEvent stops
    // it, so a hidden window does no periodic work.
    refresh_.setParent(this);
    refresh_.setInterval(RefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &CoverageDialog::Refresh);
    // Rows must exist before the first Refresh, which only fills items that are already in the
    // table. That first call gets past the change check because shownChanges_ starts with all bits
    // set.
    BuildRows();
    Refresh();
}

void CoverageDialog::BuildRows()
{
    // The names never change: the first column fits the longest signal's beneath its message.
    const QFontMetrics metrics(Table->font());
    int nameWidth = metrics.horizontalAdvance(QStringLiteral("Message"));
    for (const MessageCoverage& row : coverage_.Messages()) {
        auto* item = new QTreeWidgetItem(Table);
        item->setText(MessageColumn, Utf8(row.message->name));
        item->setText(PgnColumn, Utf8(CoverageIdentifierText(*row.message)));
        item->setText(StandardColumn, row.message->cycleTimeMs > 0
                                          ? QString::number(row.message->cycleTimeMs)
                                          : QStringLiteral("-"));
        for (const int column : {FramesColumn, PeriodColumn, StandardColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        // Children are added in the order of the message's signals; Refresh later matches child s
        // with decoded signal s by that position.
        for (const SignalDefinition& signal : row.message->signals) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(MessageColumn, Utf8(signal.name));
            nameWidth = std::max(nameWidth, metrics.horizontalAdvance(child->text(MessageColumn)));
            if (!signal.comment.empty())
                child->setToolTip(MessageColumn, Utf8(signal.comment));
        }
    }
    // Signals sit one level below their message, so the width adds two indentation steps, for the
    // root decoration and the child level, and 16 pixels of room.
    Table->header()->resizeSection(MessageColumn, nameWidth + 2 * Table->indentation() + 16);
}

void CoverageDialog::Refresh()
{
    // The change counter stands for the whole content: when it equals the one shown last, no row
    // is decoded or compared, which keeps an idle tick cheap.
    if (coverage_.Changes() == shownChanges_)
        return;
    shownChanges_ = coverage_.Changes();
    Summary->setText(Utf8(coverage_.SummaryLine() + "\n" + coverage_.FramesLine()));
    const auto& rows = coverage_.Messages();
    for (int i = 0; i < Table->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
        const MessageCoverage& row = rows[static_cast<std::size_t>(i)];
        QTreeWidgetItem* item = Table->topLevelItem(i);
        const auto period = row.MeanPeriodMs();
        SetText(item, FramesColumn, QString::number(row.frames));
        SetText(item, PeriodColumn,
                period ? Utf8(CoveragePeriodText(*period)) : QStringLiteral("-"));
        SetText(item, VerdictColumn, Utf8(CoverageVerdict(row)));
        const DecodedMessage newest = coverage_.Newest(row);
        // Both bounds are needed: if the newest decoded message holds fewer signals than the row
        // has children, the remaining children keep their earlier text.
        for (int s = 0; s < item->childCount() && s < static_cast<int>(newest.signals.size()); ++s)
            SetText(item->child(s), VerdictColumn,
                    Utf8(CoverageSignalText(row, newest.signals[static_cast<std::size_t>(s)],
                                            static_cast<std::size_t>(s))));
    }
    // The message column is absent because BuildRows sized it for names that stay fixed, and the
    // verdict column because it stretches as the last section.
    for (const int column : {PgnColumn, FramesColumn, PeriodColumn, StandardColumn})
        Table->resizeColumnToContents(column);
}

void CoverageDialog::showEvent(QShowEvent* event)
{
    // The timer was stopped while the window was hidden, so without this call old values would
    // stay up for a further 500 ms.
    Refresh();
    refresh_.start();
    QDialog::showEvent(event);
}

void CoverageDialog::hideEvent(QHideEvent* event)
{
    refresh_.stop();
    QDialog::hideEvent(event);
}

void CoverageDialog::SaveClick()
{
    FileDialogRequest save;
    save.title = QStringLiteral("Save FMS coverage report");
    // Both callbacks may be empty, and calling an empty std::function throws, so each is tested
    // before use: here the folder falls back to an empty string, below the heading does.
    save.directory = folder_ ? folder_() : QString();
    save.fileName = QStringLiteral("fms-coverage.txt");
    save.filter = QStringLiteral("Text report (*.txt);;CSV table (*.csv)");
    save.defaultSuffix = QStringLiteral("txt");
    save.confirmOverwrite = true;
    const QString target = GetSaveFileName(this, save);
    if (target.isEmpty())
        return;
    // The file's type decides: a .csv file gets the table, anything else the text report, with
    // the line ends of the program's other text files.
    const bool csv =
        QFileInfo(target).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    // The suffix is compared without regard to case, so "report.CSV" gets the table. A name
    // without a suffix gets the text report, whichever filter was picked.
    const std::string text =
        csv ? coverage_.Csv() : coverage_.Report(heading_ ? heading_() : std::string(), "\r\n");
    // Whole or not at all: a failure leaves whatever was there before.
    QSaveFile out(target);
    // The tests run in order and stop at the first failure. A short write counts as a failure too,
    // and then commit is not reached, so the temporary file is dropped and the target stays as it
    // was.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !out.commit()) {
        ShowMessageBox(this,
                       QStringLiteral("The FMS coverage report cannot be saved to\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(target), out.errorString()),
                       MsgKind::Error, MsgButtons::Ok);
    }
}

}  // namespace tv
