#pragma once
// "Serial port settings": choose the port and rate, connect, disconnect, search for the device.
#include <QWidget>

namespace tv {

struct ProgramContext;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(ProgramContext& context);

    // Shows the dialog; it behaves modally (the main window is disabled) until it is hidden.
    void ShowDialog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();

    ProgramContext& context_;
};

}  // namespace tv
