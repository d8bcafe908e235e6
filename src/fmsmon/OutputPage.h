#pragma once
// The "RS232 Output" page: the device's output, its log, the stored-data buttons and live values.
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "app/TextLine.h"
#include "fmsmon/LineBreaks.h"
#include "fmsmon/LiveValues.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/ShowThrottle.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

struct ProgramContext;
class LiveValuesView;
class TForm6;
class TrendChart;

class OutputPage : public QWidget {
    Q_OBJECT
public:
    explicit OutputPage(ProgramContext& context, QWidget* parent = nullptr);

    QPushButton* start_fms_output;
    OutputMemo* Memo2;
    QPushButton* Button6;   // Clear
    QPushButton* Button7;   // Save Log
    QPushButton* Button15;  // Clear Stored Data
    QPushButton* Button17;  // Set T3 Thresholds
    QFrame* Panel2;
    QLineEdit* Edit25;      // odometer, km
    QPushButton* Button19;  // Set Odometer
    TextLine* DroppedLines;  // shown once the memo has dropped its oldest lines
    QPushButton* MemoFollow;  // shown while the memo does not follow the newest line
    QWidget* FindBar;         // Ctrl+F in the memo
    QLineEdit* FindText;
    QPushButton* FindPrevious;
    QPushButton* FindNext;
    QLabel* FindStatus;
    QCheckBox* LogToFile;
    QLineEdit* LogFileName;
    LiveValuesView* LiveValuesTable;
    TrendChart* Chart;

    // The dialog that SET and CANCEL the thresholds read; owned by the main window.
    void SetThresholdsDialog(TForm6* form6);
    // Where the configured separator, prefix and suffix come from (the Settings page).
    void SetDelimiterSource(std::function<FrameDelimiters()> source);

    // The caption is the display's state: "STOP" while it runs.
    bool DisplayRunning() const;
    // Continues the memo's text with a received chunk; line ends start new lines.
    void AppendOutput(std::string_view chunk);
    const LiveValues& Live() const { return live_; }

    void start_fms_outputClick();
    void Button6Click();
    void Button7Click();
    void Button15Click();
    void Button17Click();
    void Button19Click();
    void Edit25EditingDone();

protected:
    // Enter presses START, the page's default button, except in the odometer field, where it
    // finishes the number.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void ShowDroppedLines();
    // The common guard of the buttons: with the port closed, say so and show the port dialog.
    bool PortOpen();
    // A raw write of the stored-data commands, through the runner.
    void RunWrite(const std::function<void()>& write);
    void LogToFileChange(bool checked);
    void StopLogging();
    void WriteLog(const QByteArray& bytes);
    void TakeLines(const std::string& text);
    void FindInMemo(bool backward);

    ProgramContext& context_;
    TForm6* form6_ = nullptr;
    std::function<FrameDelimiters()> delimiters_;
    LineBreaks breaks_;
    LiveValues live_;
    std::string lineInProgress_;
    bool lineTooLong_ = false;
    QString logFile_;
    // Once lines drop, they drop with every chunk that arrives.
    ShowThrottle droppedCount_{1000, [this] { ShowDroppedLines(); }};
};

}  // namespace tv
