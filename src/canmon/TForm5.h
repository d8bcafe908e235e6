#pragma once
// The CAN-state popup: what the device found on the bus after a LOG-mode connect.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace tv {

class TForm5 : public QWidget {
    Q_OBJECT
public:
    TForm5(QWidget* mainWindow, QWidget* portDialog);

    QFrame* Panel1;
    QLabel* StaticText1;
    QPushButton* Button1;  // "OK"

    // Whether a service frame that is no report leaves the popup shown.
    bool CanStatePopupWanted = false;

    // Shows the popup; the main window and the port dialog take no input meanwhile.
    void start_CanState();
    // Hides the popup and gives the two windows back (once, however often it was started).
    void stop_CanState();
    void Button1Click();
    // Shows Button1 with its caption under the text.
    void ShowOkButton();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* mainWindow_;
    QWidget* portDialog_;
    bool holding_ = false;
};

}  // namespace tv
