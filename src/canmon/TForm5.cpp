/*
 * Lays out and runs a frameless popup that holds the main window and the port dialog disabled
 * while it is up. start_CanState takes the hold and stop_CanState gives it back, with holding_
 * keeping the two paired. Whether Button1 is hidden doubles as the popup's state: until
 * ShowOkButton shows it, neither closing nor the answering keys dismiss the popup.
 */
#include "canmon/TForm5.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/Windows.h"

namespace tv {

// Frameless and above the main window only (its transient), not above every window: the
// program's message boxes must be able to come above it.
TForm5::TForm5(QWidget* mainWindow, QWidget* portDialog)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), mainWindow_(mainWindow),
      portDialog_(portDialog)
{
    setObjectName(QStringLiteral("Form5"));
    setFixedSize(575, 169);
    setWindowOpacity(230.0 / 255.0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, 0, 575, 169);
    Panel1->setCursor(Qt::WaitCursor);

    StaticText1 = new QLabel(Panel1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry((575 - 560) / 2, 8, 560, 120);
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(true);
    QFont font = StaticText1->font();
    font.setPixelSize(24);
    StaticText1->setFont(font);

    Button1 = new QPushButton(QStringLiteral("OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry((575 - 75) / 2, 134, 75, 25);
    Button1->setCursor(Qt::ArrowCursor);
    Button1->setDefault(true);
    // Hidden explicitly, because isHidden is what the other methods ask; it reports the button's
    // own state even while the popup itself is not shown.
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
}

void TForm5::ShowOkButton()
{
    Button1->setText(QStringLiteral("OK"));
    Button1->show();
}

void TForm5::start_CanState()
{
    // A second start while the popup is up only places and raises it again; the windows are not
    // held twice.
    if (!holding_) {
        holding_ = true;
        HoldDisabled(mainWindow_);
        HoldDisabled(portDialog_);
    }
    StackAbove(this, mainWindow_);
    CentreOn(this, mainWindow_);
    show();
    raise();
    activateWindow();
    if (!Button1->isHidden())
        Button1->setFocus();
}

void TForm5::stop_CanState()
{
    // Without a hold there is nothing to release, so a stop without a start merely hides the
    // popup.
    if (holding_) {
        holding_ = false;
        ReleaseDisabled(mainWindow_);
        ReleaseDisabled(portDialog_);
    }
    hide();
}

void TForm5::Button1Click()
{
    CanStatePopupWanted = false;
    stop_CanState();
}

void TForm5::closeEvent(QCloseEvent* event)
{
    // Closing is what OK does, once there is an OK; while scanning the popup stays.
    event->ignore();
    if (!Button1->isHidden())
        Button1Click();
}

void TForm5::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool answers = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Without an OK button these keys go on to the base class like any others.
    if (answers && !Button1->isHidden()) {
        Button1Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tv
