// Shutdown: closing the window, File > Exit and a request to end from outside all take the device
// back towards FMS Mode before the program ends.
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>

#include "app/TForm1.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "fmsmon/TForm6.h"
#include "link/Delay.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "update/TForm7.h"

namespace tv {

bool TForm1::FormCloseQuery()
{
    // The closing sequence discards the port's input: what has arrived of the device's output
    // reaches the RS232 Output page (and its log file) first.
    link_.TakeArrived();
    // The decoder would take the device's answers away from the closing sequence.
    TabSheet_can_network->ProgramClosing();
    RunExchange([this] { link_.Session.RestoreFmsMode(); });
    return true;
}

void TForm1::FormClose()
{
    RunExchange([this] { link_.Session.RestoreFmsMode(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing inside a running exchange would run the closing sequence nested in it and leave
    // the exchange to show its boxes over a window that is gone.
    if (InsideWait() || (form3_ && form3_->Waiting())) {
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    for (QWidget* form : std::initializer_list<QWidget*>{form2_.get(), form3_.get(), form5_.get(),
                                                         form6_.get(), form7_.get()})
        if (form)
            form->hide();
}

void TForm1::MenuItem3Click()
{
    // As closing the window: the device goes back towards FMS Mode before the program ends.
    close();
}

void TForm1::EndProgram()
{
    if (ending_)
        return;
    ending_ = true;
    TryToEnd();
    endTimer_.start();
}

void TForm1::TryToEnd()
{
    if (!isVisible()) {  // closed already, by the user or by an earlier try
        endTimer_.stop();
        QCoreApplication::quit();
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    if (runner_.Running()) {
        // An upload that is erasing the device must not be stopped: it is waited for.
        if (link_.StopRefusal().empty())
            runner_.RequestStop();
        return;
    }
    // A sequence outside the runner is short: it is waited for.
    if (InsideWait() || (form3_ && form3_->Waiting()))
        return;
    endTimer_.stop();
    if (close())
        QCoreApplication::quit();
    else
        endTimer_.start();
}

}  // namespace tv
