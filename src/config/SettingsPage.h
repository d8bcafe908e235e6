#pragma once
// The "Settings" page: the device's configuration, shown and edited in its controls.
#include <QHash>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "config/DeviceConfiguration.h"
#include "ops/OperationResult.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

struct ParsedConfigurationDump;
struct SettingId;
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

    // Set while an upload changes the device's UART rate; cleared by "Get config" and before the
    // commands of an upload.
    bool serialBaudChanged = false;

    // The configuration the controls hold, as the device's bytes.
    DeviceConfiguration Configuration() const;
    // Sets the controls from a read configuration text, in the reading order, each change running
    // its control's rules. A value the page's rules would refuse is set as read, marked, and kept
    // by its editing rule until the user changes it; a warning names such values.
    void ApplyConfiguration(const ParsedConfigurationDump& parsed);

    void Button1Click();  // Get config from device
    void Button4Click();  // Set config to device
    void Button3Click();  // Save configuration file
    void Button2Click();  // Load configuration file
    void Button5Click();  // Default configuration
    void CheckGroup1Click();
    // "Compare with file...": marks every control whose value, as the device reported it at the
    // last Get config, differs from a chosen file, and says how many do. Needs that report: a
    // Get config with no load, default configuration or Set config since.
    void CompareWithFileClick();
    // The controls marked by the last comparison, in the order of the file's lines.
    const std::vector<QWidget*>& ComparisonMarks() const { return marked_; }

Q_SIGNALS:
    // A complete configuration was read from the device; `version` is its "ver," line.
    void ConfigurationRead(const QString& version);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectRules();
    void CheckBoxChange(int k);
    void EditEditingDone(int k);
    void Edit10Change();
    void StartDelayEditingDone(int k);
    void LabeledEdit1EditingDone();
    void CalibrationEditingDone(QLineEdit* edit);
    // The two exchanges, run by the program's OperationRunner.
    OperationResult GetConfigFromDevice();
    OperationResult SetConfigToDevice();
    // False, with the message and the port dialog, when the port is closed.
    bool RequireOpenPort();
    // A chosen file's folder becomes DIR_CONFIGURATION when it is long enough to be remembered.
    void RememberConfigurationFolder(const QString& path);

    // False, after saying which, when a text control holds a character the device cannot take.
    bool DeviceTakesTheTexts();
    // The editing rule of an edit whose value was read outside the page's rules runs only once
    // the user has changed it.
    bool HoldsValueAsRead(const QLineEdit* edit) const;
    void ForgetValuesAsRead();

    QString lastLoadedFile_;
    // What the device reported at the last Get config, while the page has not been replaced by a
    // load or the default configuration since; outdated once a Set config has written to it.
    std::optional<DeviceConfiguration> deviceReport_;
    bool deviceReportOutdated_ = false;
    // Values read outside the page's rules, by their edit, as read.
    QHash<const QLineEdit*, QString> valuesAsRead_;
    std::vector<QWidget*> marked_;
    void ClearComparisonMarks();
    QWidget* ControlOf(const SettingId& id, const DeviceConfiguration& shown) const;
    // A control's marks (differs from a file, read outside the rules): its colour and tip.
    void ShowMarks(QWidget* control);
    void MarkValueAsRead(QLineEdit* edit);

    QWidget* BuildFrames();
    QWidget* BuildRates();
    QWidget* BuildMask();
    QWidget* BuildTexts();
    QWidget* BuildButtons();

    ProgramContext& context_;
};

}  // namespace tv
