#include "canmon/CanBusPage.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/LabeledEdit.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "canmon/PageButton.h"
#include "canmon/PlainTextDelegate.h"
#include "canmon/SignalsPanel.h"
#include "canmon/TForm5.h"
#include "canmon/CanCoverage.h"

namespace tv {

namespace {

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QLineEdit* AddCounter(QLayout* layout, const char* name, const char* label, QWidget* parent)
{
    auto* box = new LabeledEdit(QString::fromLatin1(name), QString::fromLatin1(label), parent);
    box->edit()->setReadOnly(true);
    box->edit()->setText(QStringLiteral("0"));
    box->edit()->setFixedWidth(110);
    layout->addWidget(box);
    return box->edit();
}

}  // namespace

CanBusPage::CanBusPage(ProgramContext& context, QWidget* parent)
    : QWidget(parent), context_(context), decoder_(*context.link, *this, this)
{
    setObjectName(QStringLiteral("TabSheet_can_network"));
    BuildLayout();

    const struct {
        QTimer* timer;
        const char* name;
        int ms;
        bool oneShot;
    } timers[] = {{&Show_can_msg, "Show_can_msg", 50, true},
                  {&Timer_timeout5s, "Timer_timeout5s", 5000, true},
                  {&Timer_can_send, "Timer_can_send", 5, false}};
    for (const auto& t : timers) {
        t.timer->setParent(this);
        t.timer->setObjectName(QString::fromLatin1(t.name));
        t.timer->setInterval(t.ms);
        t.timer->setSingleShot(t.oneShot);
    }
    connect(&Show_can_msg, &QTimer::timeout, this, &CanBusPage::Show_can_msgTimer);
    connect(&Timer_timeout5s, &QTimer::timeout, this, &CanBusPage::Timer_timeout5sTimer);
    connect(&Timer_can_send, &QTimer::timeout, this, &CanBusPage::Timer_can_sendTimer);

    clock_.start();
    ResetList();
}

CanBusPage::~CanBusPage()
{
    // The program may end without closing its window (File > Exit): queued lines still count.
    try {
        FlushCaptureLines();
    } catch (...) {
    }
}

void CanBusPage::BuildLayout()
{
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(15);
    ListBox1->setFont(mono);
    ListBox1->setFocusPolicy(Qt::NoFocus);
    ListBox1->setUniformItemSizes(true);
    // The lines never wrap and always fit.
    ListBox1->setItemDelegate(new PlainTextDelegate(PlainTextDelegate::Ends::Whole, ListBox1));
    // A double click anywhere in the list clears it, below its last line too.
    ListBox1->viewport()->installEventFilter(this);

    start_LOG_mode = AddButton(this, "start_LOG_mode", QStringLiteral("CONNECT"), this,
                               &CanBusPage::start_LOG_modeClick);
    QFont bold = start_LOG_mode->font();
    bold.setBold(true);
    start_LOG_mode->setFont(bold);
    // Wide enough for either caption, so the controls beside it stay where they are.
    start_LOG_mode->setText(QStringLiteral("DISCONNECT"));
    start_LOG_mode->setMinimumWidth(start_LOG_mode->sizeHint().width());
    start_LOG_mode->setText(QStringLiteral("CONNECT"));

    Button10 =
        AddButton(this, "Button10", QStringLiteral("Clear"), this, &CanBusPage::Button10Click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(start_LOG_mode, 0, Qt::AlignBottom);
    bottom->addWidget(Button10, 0, Qt::AlignBottom);
    bottom->addSpacing(16);
    LabeledEdit8 = AddCounter(bottom, "LabeledEdit8", "Frames Count", this);
    BadFramesCount = AddCounter(bottom, "BadFramesCount", "Bad frames", this);
    FrameRate = AddCounter(bottom, "FrameRate", "Frames/s", this);
    bottom->addStretch(1);
    Coverage = new CanCoverage(context_, this);
    bottom->addWidget(Coverage->Button, 0, Qt::AlignBottom);

    // One column, so the page fits a 1366-pixel screen beside the window's frame.
    auto* layout = new QVBoxLayout(this);
    CanViews = new QTabWidget(this);
    CanViews->setObjectName(QStringLiteral("CanViews"));
    CanViews->setDocumentMode(true);
    CanViews->addTab(ListBox1, QStringLiteral("Frames"));
    Signals = new SignalsPanel(context_, this);
    CanViews->addTab(Signals, QStringLiteral("Signals"));
    layout->addWidget(CanViews, 1);
    layout->addLayout(bottom);
    layout->addLayout(BuildCaptureRows());
    layout->addWidget(BuildSendGroup(), 0, Qt::AlignLeft);
}

bool CanBusPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ListBox1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TForm5* CanBusPage::Popup() const
{
    return context_.canState;
}

void CanBusPage::ResetList()
{
    CanDisplayLines.Clear();
    Signals->Clear();
    shownLines_.clear();
    ListBox1->clear();
    RefreshList();
    ListBox1->setCurrentRow(0);
}

void CanBusPage::RefreshList()
{
    // Row by row, and only what changed: each changed row repaints alone, and a list of
    // thousands costs little more than the rows in view. (Turning updates off and on around the
    // change would repaint the whole list every time.)
    const std::vector<std::string>& lines = CanDisplayLines.Lines();
    while (shownLines_.size() > lines.size()) {
        delete ListBox1->takeItem(ListBox1->count() - 1);
        shownLines_.pop_back();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == shownLines_.size()) {
            ListBox1->addItem(Latin1(lines[i]));
            shownLines_.push_back(lines[i]);
        } else if (shownLines_[i] != lines[i]) {
            ListBox1->item(static_cast<int>(i))->setText(Latin1(lines[i]));
            shownLines_[i] = lines[i];
        }
    }
    Signals->Refresh();

    rate_.Update(decoder_.Frames(), clock_.elapsed());
    const QString counts[] = {QString::number(decoder_.Frames()),
                              QString::number(decoder_.BadFrames()),
                              QString::number(decoder_.Running() ? rate_.Rate() : 0)};
    QLineEdit* edits[] = {LabeledEdit8, BadFramesCount, FrameRate};
    for (int i = 0; i < 3; ++i)
        if (edits[i]->text() != counts[i])
            edits[i]->setText(counts[i]);
}

void CanBusPage::Button10Click()
{
    decoder_.ResetCounts();
    rate_.Restart(0, clock_.elapsed());
    ResetList();
    Coverage->Clear();
}

void CanBusPage::ListBox1DblClick()
{
    Button10Click();
}

void CanBusPage::ShowFrame(const StreamFrameTexts& frame)
{
    // The local time costs a look at the time zone file each time; within one millisecond it
    // is the same anyway.
    const qint64 ms = clock_.elapsed();
    if (ms != timeTakenAtMs_) {
        timeTakenAtMs_ = ms;
        frameTime_ = LocalNow();
    }
    const LocalDateTime& now = frameTime_;
    if (CheckBox_can_file->isChecked())
        CaptureLines.push_back(FormatCaptureLine(now, frame.raw));
    if (const std::optional<CanFrame> can = CanFrameOfTexts(frame))
        Signals->Keep(*can);
    if (CanDisplayLines.ShowFrame(now, frame) == CanDisplayList::Placement::Service) {
        PendingServicePayload = frame.data;
        if (!Show_can_msg.isActive())
            Show_can_msg.start();
    }
    Coverage->FrameShown(frame);
}

void CanBusPage::RefreshTick()
{
    RefreshList();
    if (TForm5* popup = Popup())
        popup->CanStatePopupWanted = false;
    FlushCaptureLines();
}

void CanBusPage::FlushCaptureLines()
{
    if (CaptureLines.empty())
        return;
    if (!CheckBox_can_file->isChecked() || CaptureFileName.isEmpty()) {
        // Lines a failed write left behind wait for the next capture file.
        if (!captureFailed_)
            CaptureLines.clear();
        return;
    }
    std::string text;
    for (const std::string& line : CaptureLines) {
        text += line;
        text += "\r\n";
    }
    QFile file(CaptureFileName);
    // Flushed here: a write that only reached the buffer fails at the close, unseen.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
                         file.write(text.data(), static_cast<qint64>(text.size())) ==
                             static_cast<qint64>(text.size()) &&
                         file.flush();
    if (written) {
        CaptureLines.clear();
        captureFailed_ = false;
        return;
    }
    // Capture stops (the decoder goes on) and keeps what it could not write, within a bound.
    captureFailed_ = true;
    if (CaptureLines.size() > MaxKeptCaptureLines)
        CaptureLines.erase(CaptureLines.begin(),
                           CaptureLines.end() - static_cast<std::ptrdiff_t>(MaxKeptCaptureLines));
    {
        const QSignalBlocker quiet(CheckBox_can_file);
        CheckBox_can_file->setChecked(false);
    }
    const QString message =
        QStringLiteral("Cannot write the capture file %1:\r\n%2\r\nCapture has stopped. The %3 "
                       "frames not yet written are kept for the next capture file you choose.")
            .arg(QDir::toNativeSeparators(CaptureFileName), file.errorString())
            .arg(CaptureLines.size());
    // Not from inside the tick: decoding goes on under the box.
    QTimer::singleShot(0, this, [this, message] {
        ShowMessageBox(this, message, MsgKind::Error, MsgButtons::Ok);
    });
}

}  // namespace tv
