#pragma once
// The "PLEASE WAIT ..." overlay: while it shows, the main window and the port dialog take no input.
#include <QWidget>

#include "link/DeviceLink.h"

namespace tv {

class TForm3 : public QWidget, public WaitOverlay {
    Q_OBJECT
public:
    TForm3(QWidget* mainWindow, QWidget* portDialog);

    // The two do not nest: one stop undoes any number of starts.
    void start_WaitState() override;
    void stop_WaitState() override;

private:
    QWidget* mainWindow_;
    QWidget* portDialog_;
};

}  // namespace tv
