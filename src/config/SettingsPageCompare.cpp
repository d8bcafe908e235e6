// The Settings page's "Compare with file...": the configuration the device reported at the last
// Get config against a configuration file, shown on the controls themselves; and the marks that
// controls carry, for a comparison and for values read outside the page's rules.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "config/ConfigurationCompare.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationFile.h"
#include "config/ConfigurationWriter.h"
#include "config/DeviceText.h"
#include "config/OutsideRules.h"
#include "config/SettingsPage.h"
#include "link/Delay.h"

namespace tv {

namespace {

const char* const MarkedProperty = "differsFromFile";
const char* const FileTipProperty = "fileTip";
const char* const OutsideProperty = "outsideRules";
const char* const OutsideTipProperty = "outsideRulesTip";
const char* const HintProperty = "toolTipBeforeMarks";
constexpr const char* MarkColour = "#ffc46b";
constexpr const char* OutsideColour = "#ffb3b3";

const QString NothingToCompareMessage = QStringLiteral(
    "There is nothing to compare yet: the page does not show the device's configuration.\r\n"
    "Press \"Get config from device\" first, then compare it with a file.");
const QString OutdatedReportMessage = QStringLiteral(
    "The device's configuration was written after it was last read.\r\n"
    "Press \"Get config from device\" first, then compare it with a file.");

QString StyleFor(QWidget* control, const char* colour)
{
    const char* type = qobject_cast<QLineEdit*>(control)     ? "QLineEdit"
                       : qobject_cast<QRadioButton*>(control) ? "QRadioButton"
                                                              : "QCheckBox";
    return QStringLiteral("%1 { background-color: %2; }")
        .arg(QLatin1String(type), QLatin1String(colour));
}

}  // namespace

void SettingsPage::ShowMarks(QWidget* control)
{
    const bool differs = control->property(MarkedProperty).toBool();
    const bool outside = control->property(OutsideProperty).toBool();
    if (!differs && !outside) {
        if (control->property(HintProperty).isValid()) {
            control->setToolTip(control->property(HintProperty).toString());
            control->setProperty(HintProperty, QVariant());
        }
        control->setStyleSheet(QString());
        return;
    }
    if (!control->property(HintProperty).isValid())
        control->setProperty(HintProperty, control->toolTip());
    QStringList tips;
    if (differs)
        tips << control->property(FileTipProperty).toString();
    if (outside)
        tips << control->property(OutsideTipProperty).toString();
    control->setToolTip(tips.join(QStringLiteral("\r\n")));
    control->setStyleSheet(StyleFor(control, differs ? MarkColour : OutsideColour));
}

void SettingsPage::MarkValueAsRead(QLineEdit* edit)
{
    const bool asRead = HoldsValueAsRead(edit);
    if (asRead == edit->property(OutsideProperty).toBool())
        return;
    edit->setProperty(OutsideProperty, asRead ? QVariant(true) : QVariant());
    const SettingKind kind = edit == LabeledEdit1   ? SettingKind::Separator
                             : edit == LabeledEdit5 ? SettingKind::SpeedCalibration
                                                    : SettingKind::FuelCalibration;
    edit->setProperty(OutsideTipProperty,
                      asRead ? QStringLiteral("Read as it stands, outside the page's rules (%1): "
                                              "written back unchanged unless you change it.")
                                   .arg(QString::fromUtf8(PageRuleText(kind).data(),
                                                          static_cast<qsizetype>(
                                                              PageRuleText(kind).size())))
                             : QVariant());
    ShowMarks(edit);
}

QWidget* SettingsPage::ControlOf(const SettingId& id, const DeviceConfiguration& shown) const
{
    // A rate is marked on the button of the rate shown.
    const auto button = [](const auto& buttons, int index) -> QWidget* {
        return index >= 0 && static_cast<std::size_t>(index) < buttons.size()
                   ? buttons[static_cast<std::size_t>(index)]
                   : nullptr;
    };
    switch (id.kind) {
    case SettingKind::UartRate: return button(UartRate, shown.uartRateIndex);
    case SettingKind::Handshake: return CheckBox35;
    case SettingKind::CanRate: return button(CanRate, shown.canRateIndex);
    case SettingKind::AutoBaud: return CheckBox37;
    case SettingKind::RepeatTime: return RepeatTime.at(static_cast<std::size_t>(id.index));
    case SettingKind::StartDelay: return StartDelay.at(static_cast<std::size_t>(id.index));
    case SettingKind::MaskBox: return MaskBox.at(static_cast<std::size_t>(id.index));
    case SettingKind::SpeedCalibration: return LabeledEdit5;
    case SettingKind::FuelCalibration: return LabeledEdit6;
    case SettingKind::Separator: return LabeledEdit1;
    case SettingKind::Prefix: return LabeledEdit2;
    case SettingKind::Suffix: return LabeledEdit3;
    }
    return nullptr;
}

void SettingsPage::ClearComparisonMarks()
{
    for (QWidget* control : marked_) {
        control->setProperty(MarkedProperty, QVariant());
        control->setProperty(FileTipProperty, QVariant());
        ShowMarks(control);
    }
    marked_.clear();
}

void SettingsPage::CompareWithFileClick()
{
    if (!deviceReport_ || deviceReportOutdated_) {
        ShowMessageBox(this, deviceReport_ ? OutdatedReportMessage : NothingToCompareMessage,
                       MsgKind::Warning, MsgButtons::Ok);
        return;
    }
    FileDialogRequest request;
    request.title = QStringLiteral("FMS interface theme file");
    request.directory = QString::fromStdString(context_.settings->values.DIR_CONFIGURATION);
    request.filter = QStringLiteral("Orvex theme file (*.orx)");
    request.defaultSuffix = QStringLiteral("orx");
    ProcessMessages();
    const QString chosen = GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    // The file is read as "Load configuration file" reads it, and refused with its words.
    std::string text;
    try {
        text = ReadConfigurationFile(PathFromUtf8(chosen.toStdString()));
    } catch (const std::runtime_error& failure) {
        ShowMessageBox(this, QString::fromUtf8(failure.what()), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    const ParsedConfigurationDump parsed = ParseConfigurationFile(text);
    if (parsed.readLines == 0) {
        ShowMessageBox(this,
                       QString::fromStdString(
                           NotAConfigurationFileMessage(PathFromUtf8(chosen.toStdString()))),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    RememberConfigurationFolder(chosen);
    if (const std::string unread = UnreadLinesMessage(parsed.unreadLines); !unread.empty())
        ShowMessageBox(this, DeviceText(unread), MsgKind::Warning, MsgButtons::Ok);

    ClearComparisonMarks();
    const QString name = QFileInfo(chosen).fileName();
    const DeviceConfiguration& report = *deviceReport_;
    const std::vector<ConfigurationDifference> differences = CompareConfigurations(report, parsed);
    // Where the page no longer shows what the device reported, the tip says that too.
    const std::vector<ConfigurationDifference> edited = CompareConfigurations(
        report, ParseConfigurationFile(FormatConfigurationFile(Configuration())));
    const auto isEdited = [&](const SettingId& id) {
        return std::any_of(edited.begin(), edited.end(),
                           [&](const ConfigurationDifference& e) { return e.id == id; });
    };
    for (const ConfigurationDifference& difference : differences) {
        QWidget* control = ControlOf(difference.id, report);
        if (!control)
            continue;
        QString tip = QStringLiteral("In %1: %2").arg(name, DeviceText(difference.file));
        if (isEdited(difference.id))
            tip += QStringLiteral("\r\nThe device reported: ") + DeviceText(difference.device);
        control->setProperty(MarkedProperty, true);
        control->setProperty(FileTipProperty, tip);
        ShowMarks(control);
        marked_.push_back(control);
    }
    const std::size_t count = differences.size();
    const QString message =
        count == 0 ? QStringLiteral("All settings match %1.").arg(name)
        : count == 1
            ? QStringLiteral("1 setting differs from %1; it is marked on the page.").arg(name)
            : QStringLiteral("%1 settings differ from %2; they are marked on the page.")
                  .arg(count)
                  .arg(name);
    ShowMessageBox(this, message, MsgKind::Information, MsgButtons::Ok);
}

}  // namespace tv
