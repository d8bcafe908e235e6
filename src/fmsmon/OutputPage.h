#pragma once
// The "RS232 Output" page.
#include <QWidget>
#include <string_view>

class QPlainTextEdit;
class QPushButton;

namespace tv {

struct ProgramContext;

class OutputPage : public QWidget {
    Q_OBJECT
public:
    explicit OutputPage(ProgramContext& context, QWidget* parent = nullptr);

    QPushButton* start_fms_output;
    QPlainTextEdit* Memo2;

    // The caption is the display's state: "STOP" while it runs.
    bool DisplayRunning() const;
    // Continues the memo's text with a received chunk; line breaks start new lines.
    void AppendOutput(std::string_view chunk);

private:
    ProgramContext& context_;
};

}  // namespace tv
