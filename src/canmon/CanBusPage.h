#pragma once
// The "CAN bus input" page.
#include <QWidget>
#include <string>
#include <vector>

#include "canmon/CanLines.h"

class QListWidget;
class QPushButton;

namespace tv {

struct ProgramContext;

class CanBusPage : public QWidget {
    Q_OBJECT
public:
    explicit CanBusPage(ProgramContext& context, QWidget* parent = nullptr);

    QPushButton* start_LOG_mode;
    QListWidget* ListBox1;

    // What the list shows after the next refresh: the header, then one line per identifier.
    std::vector<std::string> CanDisplayLines;
    // Capture lines not yet written to the capture file.
    std::vector<std::string> CaptureLines;

    // The list and the display lines hold the header alone, which is selected.
    void ResetList();

private:
    ProgramContext& context_;
};

}  // namespace tv
