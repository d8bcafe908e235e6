#pragma once
// The "Settings" page: the device's configuration, shown and edited in its controls.
#include <QWidget>
#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

struct ProgramContext;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(ProgramContext& context, QWidget* parent = nullptr);

    // Frame k (1..10) is FrameBox[k-1] (CheckBox<k>), RepeatTime[k-1] (Edit<k>) and
    // StartDelay[k-1] (Edit<k+10>).
    std::array<QCheckBox*, 10> FrameBox;
    std::array<QLineEdit*, 10> RepeatTime;
    std::array<QLineEdit*, 10> StartDelay;
    QGroupBox* GroupBox3;  // "Repeat time"
    QGroupBox* GroupBox4;  // "Start delay time"

    QGroupBox* RadioGroup1;                  // "CAN baudrate"
    std::array<QRadioButton*, 8> CanRate;    // RadioButton1 … RadioButton8
    QCheckBox* CheckBox37;                   // "AutoBaud"
    QGroupBox* RadioGroup2;                  // "UART baudrate"
    std::array<QRadioButton*, 7> UartRate;   // RadioButton9 … RadioButton15
    QCheckBox* CheckBox35;                   // "Handshake"

    QGroupBox* CheckGroup1;                  // "Frame mask"
    std::array<QCheckBox*, 24> MaskBox;      // CheckBox11 … CheckBox34, bit 0 first

    QGroupBox* GroupBox5;     // separator, prefix, suffix
    QLineEdit* LabeledEdit1;  // "Field separator"
    QLineEdit* LabeledEdit2;  // "Prefix"
    QLineEdit* LabeledEdit3;  // "Suffix"
    QGroupBox* GroupBox1;     // "Calibration coefficients"
    QLineEdit* LabeledEdit5;  // "Speed"
    QLineEdit* LabeledEdit6;  // "Fuel consumption"
    QLineEdit* LabeledEdit7;  // "Orvex FMS interface - version", read-only

    QPushButton* Button1;  // "&Get config from device"
    QPushButton* Button4;  // "S&et config to device"
    QPushButton* Button3;  // "Save configuration file"
    QPushButton* Button2;  // "Load configuration file"
    QPushButton* Button5;  // "&Default configuration"

private:
    QWidget* BuildFrames();
    QWidget* BuildRates();
    QWidget* BuildMask();
    QWidget* BuildTexts();
    QWidget* BuildButtons();

    ProgramContext& context_;
};

}  // namespace tv
