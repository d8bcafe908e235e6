#pragma once
// The "PLEASE WAIT ..." overlay: while it shows, the main window and the port dialog take no input.
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

#include "app/Messages.h"
#include "link/DeviceLink.h"

namespace tv {

class TForm3 : public QWidget, public WaitOverlay, public BoxCover {
    Q_OBJECT
public:
    TForm3(QWidget* mainWindow, QWidget* portDialog);

    // The two do not nest: one stop undoes any number of starts. The windows' holds do nest with
    // those of other windows (the port dialog holds the main window too).
    void start_WaitState() override;
    void stop_WaitState() override;
    bool Waiting() const { return waiting_; }

    // The Stop button under the wait text, for an operation the user may end.
    void OfferStop(std::function<void()> stop) override;
    void WithdrawStop() override;
    void ShowProgressLine(const QString& line) override;

    QPushButton* StopButton = nullptr;
    QLabel* ProgressLine = nullptr;

    // A box opened during the wait is shown above everything: the overlay makes way for it.
    void StepAside() override;
    void StepBack() override;

private:
    void FitContents();

    QWidget* mainWindow_;
    std::function<void()> stop_;
    QWidget* portDialog_;
    bool waiting_ = false;
    int asideDepth_ = 0;
};

}  // namespace tv
