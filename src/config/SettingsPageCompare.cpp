// The Settings page's "Compare with file...": the configuration read from the device against a
// configuration file, shown on the controls themselves.
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "config/ConfigurationCompare.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationFile.h"
#include "config/SettingsPage.h"
#include "link/Delay.h"

namespace tv {

namespace {

// Names of dynamic properties that a control carries only while it is marked; the second keeps the
// tool tip that the mark replaced.
const char* const MarkedProperty = "differsFromFile";
const char* const ToolTipProperty = "toolTipBeforeCompare";
constexpr const char* MarkColour = "#ffc46b";

const QString NothingToCompareMessage = QStringLiteral(
    "There is nothing to compare yet: the page does not show the device's configuration.\r\n"
    "Press \"Get config from device\" first, then compare it with a file.");

// Builds a rule with a type selector, so the colour does not spread to child widgets of other
// types. ControlOf hands out only line edits, radio buttons and check boxes, so whatever is not
// one of the first two is styled as a check box.
QString StyleFor(QWidget* control)
{
    const char* type = qobject_cast<QLineEdit*>(control)     ? "QLineEdit"
                       : qobject_cast<QRadioButton*>(control) ? "QRadioButton"
                                                              : "QCheckBox";
    return QStringLiteral("%1 { background-color: %2; }")
        .arg(QLatin1String(type), QLatin1String(MarkColour));
}

}  // namespace

// Finds the control that shows a setting. For a baud rate this is the button checked on the page,
// so the mark sits on the page's rate and the file's rate appears in the tool tip. The result is
// null when no button is checked.
QWidget* SettingsPage::ControlOf(const SettingId& id) const
{
    const auto checked = [](const auto& buttons) -> QWidget* {
        for (QRadioButton* button : buttons)
            if (button->isChecked())
                return button;
        return nullptr;
    };
    switch (id.kind) {
    case SettingKind::UartRate: return checked(UartRate);
    case SettingKind::Handshake: return CheckBox35;
    case SettingKind::CanRate: return checked(CanRate);
    case SettingKind::AutoBaud: return CheckBox37;
    // at() throws std::out_of_range for a bad index; a negative one becomes huge in the cast and
    // is caught too.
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

// Puts each marked control back as it was, then empties the list, so a second call does nothing.
// Button1Click uses it too, because a new read makes the old marks stale.
void SettingsPage::ClearComparisonMarks()
{
    for (QWidget* control : marked_) {
        // Drops the control's whole style sheet, so a marked control must not depend on one of its
        // own.
        control->setStyleSheet(QString());
        control->setToolTip(control->property(ToolTipProperty).toString());
        // Setting an invalid QVariant removes a dynamic property. The saved tool tip has to be
        // read back before its property goes.
        control->setProperty(MarkedProperty, QVariant());
        control->setProperty(ToolTipProperty, QVariant());
    }
    marked_.clear();
}

void SettingsPage::CompareWithFileClick()
{
    // Button1Click clears this flag before reading, so a failed read also ends here.
    if (!holdsDeviceConfiguration_) {
        ShowMessageBox(this, NothingToCompareMessage, MsgKind::Warning, MsgButtons::Ok);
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
    // A failed read leaves the page untouched, earlier marks included. Only std::runtime_error and
    // types derived from it are handled here.
    try {
        text = ReadConfigurationFile(PathFromUtf8(chosen.toStdString()));
    } catch (const std::runtime_error& failure) {
        ShowMessageBox(this, QString::fromUtf8(failure.what()), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    const ParsedConfigurationDump parsed = ParseConfigurationFile(text);
    // Not one line was recognised. The return comes before the folder is remembered and before the
    // old marks are cleared.
    if (parsed.readLines == 0) {
        ShowMessageBox(this,
                       QString::fromStdString(
                           NotAConfigurationFileMessage(PathFromUtf8(chosen.toStdString()))),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    RememberConfigurationFolder(chosen);
    // Unread lines only bring a warning; the comparison goes on with the lines that were read.
    if (const std::string unread = UnreadLinesMessage(parsed.unreadLines); !unread.empty())
        ShowMessageBox(this, QString::fromStdString(unread), MsgKind::Warning, MsgButtons::Ok);

    // Must precede the marking below. Otherwise a control marked twice would save the previous "In
    // ..." text as its original tool tip.
    ClearComparisonMarks();
    const QString name = QFileInfo(chosen).fileName();
    const std::vector<ConfigurationDifference> differences =
        CompareConfigurations(Configuration(), parsed);
    for (const ConfigurationDifference& difference : differences) {
        QWidget* control = ControlOf(difference.id);
        if (!control)
            continue;
        // Saved before the tool tip is replaced, for ClearComparisonMarks to restore.
        control->setProperty(ToolTipProperty, control->toolTip());
        control->setProperty(MarkedProperty, true);
        control->setToolTip(QStringLiteral("In %1: %2")
                                .arg(name, QString::fromStdString(difference.file)));
        control->setStyleSheet(StyleFor(control));
        marked_.push_back(control);
    }
    const std::size_t count = differences.size();
    // The file name is filled in after the count, so a % sequence in the name is not taken for a
    // placeholder. Three differences give "3 settings differ from ...".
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
