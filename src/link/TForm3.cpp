#include "link/TForm3.h"

#include <QFrame>
#include <QLabel>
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
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

void TForm3::start_WaitState()
{
    if (!waiting_) {
        waiting_ = true;
        HoldDisabled(mainWindow_);
        HoldDisabled(portDialog_);
    }
    if (asideDepth_ > 0)
        return;
    CentreOn(this, mainWindow_);
    show();
    raise();
}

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
