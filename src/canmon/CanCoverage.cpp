/*
 * Feeds the frames shown on the CAN page into one FmsCoverage and opens a dialog that reads the
 * same object. Texts that do not convert to a CAN frame are ignored. Frames are timed by a clock
 * that starts with the object and is not restarted by Clear, so only differences between its times
 * matter.
 */
#include "canmon/CanCoverage.h"

#include <QPushButton>

#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "canmon/CoverageDialog.h"
#include "canmon/FmsCoverage.h"
#include "canmon/StreamFrame.h"

namespace tv {

CanCoverage::CanCoverage(ProgramContext& context, QWidget* page)
    : QObject(page),
      context_(context),
      page_(page),
      coverage_(std::make_unique<FmsCoverage>(ShippedFmsDatabase()))
{
    Button = new QPushButton(QStringLiteral("FMS coverage..."), page);
    Button->setObjectName(QStringLiteral("FmsCoverage"));
    connect(Button, &QPushButton::clicked, this, &CanCoverage::ButtonClick);
    clock_.start();
}

CanCoverage::~CanCoverage() = default;

void CanCoverage::FrameShown(const StreamFrameTexts& frame)
{
    const std::optional<CanFrame> can = CanFrameOfTexts(frame);
    if (!can)
        return;
    // Has to be tested before Add, which ends the empty state.
    if (coverage_->Frames() == 0)
        firstFrameAt_ = QDateTime::currentDateTime();
    coverage_->Add(clock_.nsecsElapsed() / 1000, *can);
}

void CanCoverage::Clear()
{
    coverage_->Clear();
    if (dialog_)
        dialog_->Refresh();
}

std::string CanCoverage::Heading() const
{
    std::string heading = "FMS coverage of the CAN bus";
    if (coverage_->Frames() == 0)
        return heading;
    const QString format = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    // The end is the first frame's local time plus the measured span: 288,000,000 microseconds
    // after 10:40:12 gives 10:45:00.
    const QDateTime last =
        firstFrameAt_.addMSecs((coverage_->EndMicros() - coverage_->StartMicros()) / 1000);
    return heading + ", " + firstFrameAt_.toString(format).toStdString() + " to " +
           last.toString(format).toStdString();
}

void CanCoverage::ButtonClick()
{
    // Created on the first click and then reused; the callbacks fetch heading and folder afresh
    // when called.
    if (!dialog_) {
        dialog_ = new CoverageDialog(
            *coverage_, [this] { return Heading(); },
            [this] {
                return context_.settings
                           ? QString::fromStdString(context_.settings->values.DIR_CAN_LOG)
                           : QString();
            },
            page_);
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

}  // namespace tv
