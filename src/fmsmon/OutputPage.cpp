/*
 * Builds the RS232 output page and passes each chunk of device text to its three receivers: the
 * memo, the optional log file, and the live values with their chart. AppendOutput is the entry for
 * that text and normalises its line breaks once, so all three work from the same characters.
 * TakeLines joins lines that span chunks, keeping its state between calls in lineInProgress_ and
 * lineTooLong_. Logging is on while logFile_ holds a path: LogToFileChange sets it after a trial
 * opening, and StopLogging clears it together with the tick box.
 */
#include "fmsmon/OutputPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "fmsmon/LiveValuesView.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/TForm6.h"
#include "fmsmon/TrendChart.h"

namespace tv {

namespace {

// A line this long is no frame: it is not kept for the live values.
constexpr std::size_t LongestFrameLine = 64 * 1024;

// Both strings are read as Latin-1, so a UTF-8 character in a caption would show as two or more.
// The parent owns the button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// True for an empty file, one whose last line is complete, or one that cannot be read back.
bool EndsWithLineEnd(const QString& path)
{
    QFile file(path);
    // The order matters: the size must be known to be above 0 before the seek to size - 1. A file
    // of 10 bytes is read at offset 9.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return true;
    // A file ending in "\r\n" passes too, since its last byte is '\n'.
    return file.read(1) == "\n";
}

}  // namespace

OutputPage::OutputPage(ProgramContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_Output_FMS"));
    // Must come before the connections below, which use the widgets it creates.
    BuildLayout();
    connect(start_fms_output, &QPushButton::clicked, this, &OutputPage::start_fms_outputClick);
    connect(Button6, &QPushButton::clicked, this, &OutputPage::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &OutputPage::Button7Click);
    connect(Button15, &QPushButton::clicked, this, &OutputPage::Button15Click);
    connect(Button17, &QPushButton::clicked, this, &OutputPage::Button17Click);
    connect(Button19, &QPushButton::clicked, this, &OutputPage::Button19Click);
    connect(Edit25, &QLineEdit::editingFinished, this, &OutputPage::Edit25EditingDone);
    connect(LogToFile, &QCheckBox::toggled, this, &OutputPage::LogToFileChange);
    // A count of 0 hides the notice at once. A higher count only marks it as changed; the label
    // gets its text in ShowDroppedLines.
    connect(Memo2, &OutputMemo::DroppedLinesChanged, this, [this](quint64 dropped) {
        if (dropped > 0) {
            droppedCount_.Changed();
        } else {
            droppedCount_.Reset();
            DroppedLines->hide();
        }
    });
}

// Reads the count from the memo when it runs, so one call covers however many drops came before
// it.
void OutputPage::ShowDroppedLines()
{
    droppedCount_.Shown();
    DroppedLines->setText(
        QStringLiteral("%1 older lines were dropped: the memo keeps the newest %2 lines, and "
                       "Save Log saves these.")
            .arg(Memo2->DroppedLines())
            .arg(OutputMemo::LineLimit));
    DroppedLines->show();
}

void OutputPage::BuildLayout()
{
    Memo2 = new OutputMemo(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    Memo2->setFont(mono);
    DroppedLines = new TextLine(this);
    DroppedLines->setObjectName(QStringLiteral("DroppedLines"));
    DroppedLines->hide();
    MemoFollow = MakeButton(this, "MemoFollow", "Follow new lines");
    MemoFollow->setToolTip(QStringLiteral("Scrolls to the newest line and keeps it in view."));
    // Hidden at first because a new memo follows its end; FollowingChanged shows the button once
    // following stops.
    MemoFollow->hide();
    FindBar = new QWidget(this);
    FindBar->setObjectName(QStringLiteral("FindBar"));
    FindText = new QLineEdit(FindBar);
    FindText->setObjectName(QStringLiteral("FindText"));
    FindText->setPlaceholderText(QStringLiteral("Find in the output"));
    FindPrevious = MakeButton(FindBar, "FindPrevious", "Previous");
    FindNext = MakeButton(FindBar, "FindNext", "Next");
    auto* findClose = MakeButton(FindBar, "FindClose", "Close");
    FindStatus = new QLabel(FindBar);
    FindStatus->setObjectName(QStringLiteral("FindStatus"));
    auto* findLayout = new QHBoxLayout(FindBar);
    findLayout->setContentsMargins(0, 0, 0, 0);
    findLayout->addWidget(FindText, 1);
    findLayout->addWidget(FindPrevious);
    findLayout->addWidget(FindNext);
    findLayout->addWidget(FindStatus);
    findLayout->addWidget(findClose);
    FindBar->hide();
    connect(MemoFollow, &QPushButton::clicked, Memo2, &OutputMemo::Follow);
    connect(Memo2, &OutputMemo::FollowingChanged, MemoFollow,
            [this](bool following) { MemoFollow->setVisible(!following); });
    // Selecting the old search text lets the user type over it or search for it again.
    connect(Memo2, &OutputMemo::FindRequested, this, [this] {
        FindBar->show();
        FindText->setFocus();
        FindText->selectAll();
    });
    connect(FindNext, &QPushButton::clicked, this, [this] { FindInMemo(false); });
    connect(FindPrevious, &QPushButton::clicked, this, [this] { FindInMemo(true); });
    connect(findClose, &QPushButton::clicked, this, [this] {
        FindBar->hide();
        Memo2->setFocus();
    });

    // The table is built over live_, the same object TakeLines feeds, so a Refresh is enough to
    // bring it up to date.
    LiveValuesTable = new LiveValuesView(live_, this);
    Chart = new TrendChart(this);
    Chart->setObjectName(QStringLiteral("Chart"));

    auto* memoColumn = new QWidget(this);
    auto* memoLayout = new QVBoxLayout(memoColumn);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(FindBar);
    memoLayout->addWidget(Memo2, 1);
    auto* memoStatus = new QHBoxLayout;
    memoStatus->addWidget(DroppedLines, 1);
    memoStatus->addWidget(MemoFollow, 0, Qt::AlignRight | Qt::AlignTop);
    memoLayout->addLayout(memoStatus);
    auto* valuesColumn = new QSplitter(Qt::Vertical, this);
    valuesColumn->addWidget(LiveValuesTable);
    valuesColumn->addWidget(Chart);
    valuesColumn->setStretchFactor(0, 3);
    valuesColumn->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("OutputSplitter"));
    split->addWidget(memoColumn);
    split->addWidget(valuesColumn);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Neither column can be dragged down to nothing, which would leave the memo or the values out
    // of sight.
    split->setChildrenCollapsible(false);

    start_fms_output = MakeButton(this, "start_fms_output", "START");
    QFont bold = start_fms_output->font();
    bold.setBold(true);
    start_fms_output->setFont(bold);
    // Qt acts on a default button only in a dialog; the page handles Enter itself in
    // keyPressEvent.
    start_fms_output->setDefault(true);
    Button6 = MakeButton(this, "Button6", "Clear");
    Button7 = MakeButton(this, "Button7", "Save Log");
    LogToFile = new QCheckBox(QStringLiteral("Log to file"), this);
    LogToFile->setObjectName(QStringLiteral("LogToFile"));
    LogToFile->setToolTip(QStringLiteral("Appends everything shown to a file as it arrives, for "
                                         "a drive longer than the memo keeps. A file that exists "
                                         "keeps what it holds."));
    LogFileName = new QLineEdit(QStringLiteral("..."), this);
    LogFileName->setObjectName(QStringLiteral("LogFileName"));
    LogFileName->setReadOnly(true);

    Button15 = MakeButton(this, "Button15", "Clear Stored Data");
    Button17 = MakeButton(this, "Button17", "Set T3 Thresholds");
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Edit25 = new QLineEdit(QStringLiteral("0.000"), Panel2);
    Edit25->setObjectName(QStringLiteral("Edit25"));
    Edit25->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit25->setToolTip(QStringLiteral("Total vehicle distance in km"));
    Button19 = MakeButton(Panel2, "Button19", "Set Odometer");
    auto* panelLayout = new QHBoxLayout(Panel2);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(Edit25);
    panelLayout->addWidget(Button19);

    auto* displayRow = new QHBoxLayout;
    displayRow->addWidget(start_fms_output);
    displayRow->addWidget(Button6);
    displayRow->addWidget(Button7);
    displayRow->addSpacing(12);
    displayRow->addWidget(LogToFile);
    displayRow->addWidget(LogFileName, 1);
    auto* storedRow = new QHBoxLayout;
    storedRow->addWidget(Button15);
    storedRow->addWidget(Button17);
    storedRow->addStretch(1);
    storedRow->addWidget(Panel2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(displayRow);
    layout->addLayout(storedRow);
}

// Null is accepted and leaves the page without a dialog; any other form is attached to the page's
// context here.
void OutputPage::SetThresholdsDialog(TForm6* form6)
{
    form6_ = form6;
    if (form6_)
        form6_->Attach(context_);
}

// The source is asked again for each chunk that ends a line, so a changed delimiter applies from
// the next such chunk. With an empty function TakeLines uses a default FrameDelimiters.
void OutputPage::SetDelimiterSource(std::function<FrameDelimiters()> source)
{
    delimiters_ = std::move(source);
}

bool OutputPage::DisplayRunning() const
{
    // The button's caption is the state itself: BuildLayout sets "START", so the page begins as
    // not running. Rewording the caption means changing this comparison as well.
    return start_fms_output->text() == QStringLiteral("STOP");
}

void OutputPage::AppendOutput(std::string_view chunk)
{
    // Bytes are shown one character each (Latin-1), so that saving gives back the same bytes.
    const std::string text = breaks_.Normalise(chunk);
    Memo2->AppendText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    // Both tests are needed: while the user is still choosing a file the box is already ticked,
    // but logFile_ is empty.
    if (LogToFile->isChecked() && !logFile_.isEmpty()) {
        QByteArray bytes = QByteArray::fromStdString(text);
        // Done on a copy, as TakeLines still needs bare '\n': "a\nb" goes to the file as the four
        // bytes of "a\r\nb".
        bytes.replace('\n', "\r\n");
        WriteLog(bytes);
    }
    TakeLines(text);
}

// Feeds complete lines to live_ and keeps the rest for the next call. After the chunks "ab" and
// "c\nd", live_ has been given "abc" and lineInProgress_ holds "d".
void OutputPage::TakeLines(const std::string& text)
{
    std::size_t from = 0;
    if (text.find('\n') != std::string::npos) {
        const FrameDelimiters delimiters = delimiters_ ? delimiters_() : FrameDelimiters{};
        // Remembered so that a chunk which only raises the count of unreadable lines still
        // refreshes the table.
        const auto unreadable = live_.Unreadable();
        bool taken = false;
        for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
            if (!lineTooLong_) {
                lineInProgress_.append(text, from, end - from);
                // Feed reports that a frame was taken but not which kind, so the T1 count before
                // and after tells. The chart gets one point per T1 frame, with the values that
                // frame has just left in live_.
                const auto t1 = live_.FramesRead(LiveFrame::T1);
                if (live_.Feed(lineInProgress_, delimiters)) {
                    taken = true;
                    if (live_.FramesRead(LiveFrame::T1) != t1)
                        Chart->Add(live_.Speed(), live_.EngineSpeed());
                }
            }
            // The line end also finishes a line being skipped, so the one after it is read
            // normally.
            lineInProgress_.clear();
            lineTooLong_ = false;
        }
        // Once per chunk, not per line: a chunk with 20 frames costs one refresh.
        if (taken || live_.Unreadable() != unreadable)
            LiveValuesTable->Refresh();
    }
    // Here from is just past the last '\n', or 0 when there was none. After a chunk that ends with
    // '\n' it equals the size, and nothing is appended.
    if (!lineTooLong_)
        lineInProgress_.append(text, from);
    // Tested after each chunk, so what is carried over never exceeds the limit. The line's text is
    // let go and its remainder ignored up to the next '\n'.
    if (lineInProgress_.size() > LongestFrameLine) {
        lineInProgress_.clear();
        lineTooLong_ = true;
    }
}

// Gets the keys that the focused child leaves unhandled. The order of the cases decides what Enter
// does: the find field comes first, or a search would also press the start button.
void OutputPage::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == FindText) {
        // Shift+Enter searches backward, like the Previous button.
        FindInMemo(event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && FindBar->isVisible()) {
        FindBar->hide();
        Memo2->setFocus();
        event->accept();
        return;
    }
    if (enter && event->modifiers() == Qt::NoModifier) {
        // Enter in the odometer field is consumed without a click, so finishing that entry does
        // not press the start button.
        if (focusWidget() != Edit25 && start_fms_output->isEnabled())
            start_fms_output->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OutputPage::FindInMemo(bool backward)
{
    const QString text = FindText->text();
    // An empty search is not run and only clears the message. Find wraps around, so false means
    // that no line in the memo contains the text.
    if (text.isEmpty() || Memo2->Find(text, backward))
        FindStatus->clear();
    else
        FindStatus->setText(QStringLiteral("\"%1\" is not in the output.").arg(text));
}

void OutputPage::LogToFileChange(bool checked)
{
    if (!checked) {
        StopLogging();
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Log to file");
    request.directory = QString::fromStdString(context_.settings->values.DIR_CAN_LOG);
    request.filter = QStringLiteral("Orvex log file (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    // Nothing is replaced, so the dialog asks nothing.
    request.confirmOverwrite = false;
    const QString chosen = GetSaveFileName(this, request);
    // A cancelled dialog must take the tick back, or the box would claim a log that has no file.
    if (chosen.isEmpty()) {
        StopLogging();
        return;
    }
    // A file that exists keeps what it holds (an earlier drive, say): the new output follows it,
    // on a line of its own.
    QFile file(chosen);
    // A trial opening, which also creates a missing file, so that a bad path is reported now and
    // not with the first chunk.
    bool ready = file.open(QIODevice::WriteOnly | QIODevice::Append);
    // A new file has size 0 and gets no line break; one ending in "abc" gets "\r\n" first. The
    // flush brings a failed write to light here instead of at closing.
    if (ready && !EndsWithLineEnd(chosen))
        ready = file.write("\r\n") == 2 && file.flush();
    if (!ready) {
        StopLogging();
        ShowMessageBox(this,
                       QStringLiteral("The log file cannot be opened:\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(chosen), file.errorString()),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    // Set only after every check has passed; from here on AppendOutput writes its chunks.
    logFile_ = chosen;
    LogFileName->setText(QDir::toNativeSeparators(chosen));
}

void OutputPage::StopLogging()
{
    logFile_.clear();
    // Without the blocker, unticking would emit toggled and run LogToFileChange, which calls this
    // method again.
    const QSignalBlocker quiet(LogToFile);
    LogToFile->setChecked(false);
}

void OutputPage::WriteLog(const QByteArray& bytes)
{
    // Opened and closed for each chunk, never held open: the file is complete at every moment.
    QFile file(logFile_);
    // A short write counts as a failure too, and the flush makes errors show before the result is
    // judged.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() &&
        file.flush())
        return;
    // The reason and the name are taken first, because StopLogging clears logFile_ and the message
    // would name no file.
    const QString reason = file.errorString();
    const QString name = QDir::toNativeSeparators(logFile_);
    // Unticked before the box, so that the chunks that arrive while it is open are not tried.
    StopLogging();
    ShowMessageBox(this,
                   QStringLiteral("The log file cannot be written:\r\n%1\r\n%2\r\nLogging to file "
                                  "has stopped; the output is still shown.")
                       .arg(name, reason),
                   MsgKind::Error, MsgButtons::Ok);
}

}  // namespace tv
