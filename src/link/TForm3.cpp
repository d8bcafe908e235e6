/*
 * Shows a small panel on top of the other windows during a long operation and keeps the main
 * window and the port dialog disabled meanwhile. Starting and stopping the wait take and release
 * those holds, while stepping aside and back only hide and show the panel, so the windows stay
 * held behind a message box. The progress line and the Stop button can change at any time, and
 * each change is followed by a new fit of the panel's height.
 */
#include "link/TForm3.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Windows.h"

namespace tv {

TForm3::TForm3(QWidget* mainWindow, QWidget* portDialog)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      mainWindow_(mainWindow), portDialog_(portDialog)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Please wait ...."));
    setFixedSize(323, 55);
    setWindowOpacity(200.0 / 255.0);
    setCursor(Qt::WaitCursor);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* text = new QLabel(QStringLiteral("PLEASE WAIT ..."), panel);
    text->setObjectName(QStringLiteral("StaticText1"));
    text->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setPixelSize(33);
    text->setFont(font);
    ProgressLine = new QLabel(panel);
    ProgressLine->setObjectName(QStringLiteral("ProgressLine"));
    ProgressLine->setAlignment(Qt::AlignCenter);
    ProgressLine->hide();
    StopButton = new QPushButton(QStringLiteral("Stop"), panel);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setCursor(Qt::ArrowCursor);
    StopButton->hide();
    connect(StopButton, &QPushButton::clicked, this, [this] {
        // The handler may run a box or end the wait: it must not be the one being replaced.
        if (std::function<void()> stop = stop_)
            stop();
    });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(StopButton);
    buttonRow->addStretch();
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(text);
    panelLayout->addWidget(ProgressLine);
    panelLayout->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

// Derives visibility and height from the label's text and stop_. With size hints of 16 for the
// line and 24 for the button, the height is 55 + 20 + 32 = 107.
void TForm3::FitContents()
{
    // The plain overlay keeps its size; the line and the button add their own height below.
    int height = 55;
    if (!ProgressLine->text().isEmpty())
        height += ProgressLine->sizeHint().height() + 4;
    if (stop_)
        height += StopButton->sizeHint().height() + 8;
    ProgressLine->setVisible(!ProgressLine->text().isEmpty());
    StopButton->setVisible(static_cast<bool>(stop_));
    setFixedSize(323, height);
    if (isVisible())
        CentreOn(this, mainWindow_);
}

// Replaces any earlier handler. Whatever the handler captures has to live until it is withdrawn or
// replaced.
void TForm3::OfferStop(std::function<void()> stop)
{
    stop_ = std::move(stop);
    StopButton->setEnabled(true);
    FitContents();
}

void TForm3::WithdrawStop()
{
    stop_ = nullptr;
    FitContents();
}

void TForm3::ShowProgressLine(const QString& line)
{
    if (ProgressLine->text() == line)
        return;
    ProgressLine->setText(line);
    FitContents();
}

void TForm3::start_WaitState()
{
    if (!waiting_) {
        waiting_ = true;
        HoldDisabled(mainWindow_);
        HoldDisabled(portDialog_);
    }
    // A wait that starts while a box is open takes its holds but stays hidden; the last StepBack
    // shows it.
    if (asideDepth_ > 0)
        return;
    CentreOn(this, mainWindow_);
    show();
    raise();
}

// Leaves asideDepth_ alone: a later StepBack sees that waiting_ is false and shows nothing.
void TForm3::stop_WaitState()
{
    if (waiting_) {
        waiting_ = false;
        ReleaseDisabled(mainWindow_);
        ReleaseDisabled(portDialog_);
    }
    hide();
}

void TForm3::StepAside()
{
    ++asideDepth_;
    hide();
}

// Boxes may nest: after two StepAside calls the first StepBack only lowers the depth to 1, and the
// second shows the overlay. A surplus call cannot take the depth below zero.
void TForm3::StepBack()
{
    if (asideDepth_ > 0)
        --asideDepth_;
    if (asideDepth_ == 0 && waiting_) {
        show();
        raise();
    }
}

}  // namespace tv
