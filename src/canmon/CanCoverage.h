#pragma once
// The CAN page's FMS coverage: every frame of a connection counted against the FMS database, and
// the button that opens the report. The coverage of the last connection stays until the next
// CONNECT or "Clear".
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

class QPushButton;
class QWidget;

namespace tv {

class CoverageDialog;
class FmsCoverage;
struct ProgramContext;
struct StreamFrameTexts;

class CanCoverage : public QObject {
    Q_OBJECT
public:
    CanCoverage(ProgramContext& context, QWidget* page);
    ~CanCoverage() override;

    QPushButton* Button;  // "FMS coverage...": opens the report, in any mode

    // A frame the page accepted; service frames are no CAN frames and are left out.
    void FrameShown(const StreamFrameTexts& frame);
    // A new connection, or "Clear": what was counted is forgotten.
    void Clear();
    void ButtonClick();

    const FmsCoverage& Coverage() const { return *coverage_; }
    // Null until first opened.
    CoverageDialog* Dialog() const { return dialog_; }
    // "FMS coverage of the CAN bus, 16/12/2026 10:40:12 to 16/12/2026 10:45:00"
    std::string Heading() const;

private:
    ProgramContext& context_;
    QWidget* page_;
    std::unique_ptr<FmsCoverage> coverage_;
    QElapsedTimer clock_;
    QDateTime firstFrameAt_;  // the local time of the first frame counted
    CoverageDialog* dialog_ = nullptr;
};

}  // namespace tv
