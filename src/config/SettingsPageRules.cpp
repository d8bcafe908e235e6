// The Settings page's editing rules, wired to its controls. The rules themselves are pure
// functions of the core; here they only read and set controls, so that every change a rule makes
// runs the rules of the control it changes, exactly as a user's change would.
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app/Messages.h"
#include "config/ConfigurationDump.h"
#include "config/DeviceText.h"
#include "config/EditingRules.h"
#include "config/OutsideRules.h"
#include "config/SettingsPage.h"

namespace tv {

namespace {

std::string Std(const QString& text)
{
    return DeviceBytes(text);
}

QString Qt(std::string_view text)
{
    return DeviceText(text);
}

// The rules' own messages are the program's texts.
QString ProgramText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Setting a text to the value it already has raises no change event, as the rules expect.
void SetText(QLineEdit* edit, std::string_view text)
{
    const QString value = Qt(text);
    if (edit->text() != value)
        edit->setText(value);
}

}  // namespace

void SettingsPage::ConnectRules()
{
    for (int k = 1; k <= FrameCount; ++k) {
        connect(FrameBox[k - 1], &QCheckBox::toggled, this, [this, k] { CheckBoxChange(k); });
        connect(RepeatTime[k - 1], &QLineEdit::editingFinished, this, [this, k] { EditEditingDone(k); });
        connect(StartDelay[k - 1], &QLineEdit::editingFinished, this,
                [this, k] { StartDelayEditingDone(k); });
    }
    connect(RepeatTime[9], &QLineEdit::textChanged, this, &SettingsPage::Edit10Change);
    connect(LabeledEdit1, &QLineEdit::editingFinished, this, &SettingsPage::LabeledEdit1EditingDone);
    connect(LabeledEdit5, &QLineEdit::editingFinished, this,
            [this] { CalibrationEditingDone(LabeledEdit5); });
    connect(LabeledEdit6, &QLineEdit::editingFinished, this,
            [this] { CalibrationEditingDone(LabeledEdit6); });
    for (QLineEdit* edit : {LabeledEdit1, LabeledEdit5, LabeledEdit6})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { MarkValueAsRead(edit); });
    // A click anywhere on the frame-mask group, its boxes included.
    CheckGroup1->installEventFilter(this);
    for (QCheckBox* box : MaskBox)
        connect(box, &QCheckBox::clicked, this, &SettingsPage::CheckGroup1Click);
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // The event still goes on to the base class, so the group also handles the click itself.
    if (watched == CheckGroup1 && event->type() == QEvent::MouseButtonRelease && CheckGroup1->isEnabled())
        CheckGroup1Click();
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::CheckBoxChange(int k)
{
    const bool ticked = FrameBox[k - 1]->isChecked();
    // Only frames 1 and 2 look at each other's box; for frames 3 to 10 this is false.
    const bool other = k == 1 ? FrameBox[1]->isChecked() : k == 2 && FrameBox[0]->isChecked();
    // The whole result is worked out before any control changes, because setting frame 10's text
    // can run Edit10Change in the middle of this method. An unset maskGroupEnabled leaves the
    // group as it is.
    const FrameRuleResult result = FrameRule(k, ticked, Std(RepeatTime[k - 1]->text()), other);
    // Ticked: the group first, then the text; unticked: the text first, then the group.
    if (ticked && result.maskGroupEnabled)
        CheckGroup1->setEnabled(*result.maskGroupEnabled);
    SetText(RepeatTime[k - 1], result.repeatTime);
    if (!ticked && result.maskGroupEnabled)
        CheckGroup1->setEnabled(*result.maskGroupEnabled);
}

// The text is set before the tick because a changed tick runs CheckBoxChange, which reads the text
// back from the edit. In the other order it would work on the uncorrected text.
void SettingsPage::EditEditingDone(int k)
{
    const RepeatTimeRuleResult result = RepeatTimeRule(Std(RepeatTime[k - 1]->text()));
    SetText(RepeatTime[k - 1], result.text);
    FrameBox[k - 1]->setChecked(result.ticked);
}

void SettingsPage::Edit10Change()
{
    // The tv:: prefix is needed because the member of the same name hides the free function. A
    // corrected text raises textChanged and enters this method again, nested; that ends once the
    // rule returns the text it was given.
    const Edit10ChangeResult result = tv::Edit10Change(Std(RepeatTime[9]->text()));
    SetText(RepeatTime[9], result.text);
    if (result.tick)
        FrameBox[9]->setChecked(true);
}

void SettingsPage::StartDelayEditingDone(int k)
{
    SetText(StartDelay[k - 1], StartDelayRule(Std(StartDelay[k - 1]->text())));
}

void SettingsPage::LabeledEdit1EditingDone()
{
    if (HoldsValueAsRead(LabeledEdit1))
        return;
    const RuleTextResult result = SeparatorRule(Std(LabeledEdit1->text()));
    if (result.message)
        ShowMessageBox(this, ProgramText(*result.message), MsgKind::Error, MsgButtons::Ok);
    SetText(LabeledEdit1, result.text);
}

void SettingsPage::CalibrationEditingDone(QLineEdit* edit)
{
    if (HoldsValueAsRead(edit))
        return;
    const RuleTextResult result = CalibrationRule(Std(edit->text()));
    if (result.message)
        ShowMessageBox(this, ProgramText(*result.message), MsgKind::Error, MsgButtons::Ok);
    SetText(edit, result.text);
}

bool SettingsPage::HoldsValueAsRead(const QLineEdit* edit) const
{
    const auto found = valuesAsRead_.constFind(edit);
    return found != valuesAsRead_.constEnd() && *found == edit->text();
}

void SettingsPage::ForgetValuesAsRead()
{
    valuesAsRead_.clear();
    for (QLineEdit* edit : {LabeledEdit1, LabeledEdit5, LabeledEdit6})
        MarkValueAsRead(edit);
}

bool SettingsPage::DeviceTakesTheTexts()
{
    QString lines;
    const auto check = [&](const QLineEdit* edit, SettingId id) {
        const QString found = CharactersTheDeviceCannotTake(edit->text());
        if (!found.isEmpty())
            lines += QString::fromStdString(SettingName(id)) + QStringLiteral(": ") + found +
                     QStringLiteral("\r\n");
    };
    for (int i = 0; i < FrameCount; ++i)
        check(RepeatTime[i], {SettingKind::RepeatTime, i});
    for (int i = 0; i < FrameCount; ++i)
        check(StartDelay[i], {SettingKind::StartDelay, i});
    check(LabeledEdit5, {SettingKind::SpeedCalibration});
    check(LabeledEdit6, {SettingKind::FuelCalibration});
    check(LabeledEdit1, {SettingKind::Separator});
    check(LabeledEdit2, {SettingKind::Prefix});
    check(LabeledEdit3, {SettingKind::Suffix});
    if (lines.isEmpty())
        return true;
    ShowMessageBox(this,
                   QStringLiteral("The device cannot take these characters: its texts are 8-bit "
                                  "(Latin-1).\r\n") +
                       lines + QStringLiteral("Change them, then try again."),
                   MsgKind::Error, MsgButtons::Ok);
    return false;
}

void SettingsPage::CheckGroup1Click()
{
    // Each edit's rule runs only when it is not read-only, which on this page it never is.
    for (int k : {1, 2})
        if (!RepeatTime[k - 1]->isReadOnly())
            EditEditingDone(k);
}

void SettingsPage::Button5Click()
{
    // The page no longer shows the device's configuration.
    ClearComparisonMarks();
    deviceReport_.reset();
    ForgetValuesAsRead();
    SetText(RepeatTime[0], "2");
    FrameBox[0]->setChecked(true);
    for (int k = 2; k <= FrameCount; ++k) {
        SetText(RepeatTime[k - 1], "0");
        FrameBox[k - 1]->setChecked(false);
    }
    for (QLineEdit* edit : StartDelay)
        SetText(edit, "0");
    CanRate[5]->setChecked(true);
    UartRate[6]->setChecked(true);
    CheckBox35->setChecked(false);
    CheckBox37->setChecked(false);
    SetText(LabeledEdit1, ",");
    SetText(LabeledEdit2, "[NULL]");
    SetText(LabeledEdit3, "[CR][LF]");
    SetText(LabeledEdit5, "1.000000");
    SetText(LabeledEdit6, "1.000000");
    LabeledEdit7->clear();
    for (QCheckBox* box : MaskBox)
        box->setChecked(true);
}

void SettingsPage::ApplyConfiguration(const ParsedConfigurationDump& parsed)
{
    // A value read now replaces the one read before.
    if (parsed.separator)
        valuesAsRead_.remove(LabeledEdit1);
    if (parsed.speedCalibration)
        valuesAsRead_.remove(LabeledEdit5);
    if (parsed.fuelCalibration)
        valuesAsRead_.remove(LabeledEdit6);
    if (parsed.version)
        SetText(LabeledEdit7, *parsed.version);
    if (parsed.handshake)
        CheckBox35->setChecked(*parsed.handshake);
    if (parsed.uartRateIndex)
        UartRate[*parsed.uartRateIndex]->setChecked(true);
    if (parsed.autoBaud)
        CheckBox37->setChecked(*parsed.autoBaud);
    if (parsed.canRateIndex)
        CanRate[*parsed.canRateIndex]->setChecked(true);
    for (int i = 0; i < FrameCount; ++i)
        if (parsed.repeatTimes[i])
            SetText(RepeatTime[i], *parsed.repeatTimes[i]);
    for (int i = 0; i < FrameCount; ++i)
        if (parsed.startDelays[i])
            SetText(StartDelay[i], *parsed.startDelays[i]);
    if (parsed.maskBits)
        for (int bit = 0; bit < MaskBoxCount; ++bit)
            MaskBox[bit]->setChecked((*parsed.maskBits)[bit]);
    if (parsed.speedCalibration)
        SetText(LabeledEdit5, *parsed.speedCalibration);
    if (parsed.fuelCalibration)
        SetText(LabeledEdit6, *parsed.fuelCalibration);
    if (parsed.separator)
        SetText(LabeledEdit1, *parsed.separator);
    if (parsed.prefix)
        SetText(LabeledEdit2, *parsed.prefix);
    if (parsed.suffix)
        SetText(LabeledEdit3, *parsed.suffix);
    for (int k = 1; k <= FrameCount; ++k)
        if (const std::optional<bool> on = FrameEnabledFromRepeatTime(Std(RepeatTime[k - 1]->text())))
            FrameBox[k - 1]->setChecked(*on);

    // What the rules would refuse stays as read, marked, until the user changes it.
    const std::vector<OutsideRule> outside = OutsidePageRules(parsed);
    for (const OutsideRule& value : outside) {
        QLineEdit* edit = value.id.kind == SettingKind::Separator          ? LabeledEdit1
                          : value.id.kind == SettingKind::SpeedCalibration ? LabeledEdit5
                                                                           : LabeledEdit6;
        valuesAsRead_.insert(edit, Qt(value.value));
        MarkValueAsRead(edit);
    }
    if (!outside.empty())
        ShowMessageBox(this,
                       ProgramText(OutsideRulesHeading) +
                           QStringLiteral(". They are marked on the page, and written back "
                                          "unchanged unless you change them:\r\n") +
                           Qt(OutsideRulesList(outside)),
                       MsgKind::Warning, MsgButtons::Ok);
}

DeviceConfiguration SettingsPage::Configuration() const
{
    DeviceConfiguration config;
    for (int i = 0; i < FrameCount; ++i) {
        config.frameEnabled[i] = FrameBox[i]->isChecked();
        config.repeatTime[i] = Std(RepeatTime[i]->text());
        config.startDelay[i] = Std(StartDelay[i]->text());
    }
    // Stays -1 when no button is checked. After Button5Click the loops give 5 for CAN and 6 for
    // UART.
    config.canRateIndex = -1;
    for (int i = 0; i < 8; ++i)
        if (CanRate[i]->isChecked())
            config.canRateIndex = i;
    config.uartRateIndex = -1;
    for (int i = 0; i < 7; ++i)
        if (UartRate[i]->isChecked())
            config.uartRateIndex = i;
    config.autoBaud = CheckBox37->isChecked();
    config.handshake = CheckBox35->isChecked();
    // Despite its name, bit counts boxes in page order here, not in the dump order that
    // MaskBoxOfDumpBit translates.
    for (int bit = 0; bit < MaskBoxCount; ++bit)
        config.mask[bit] = MaskBox[bit]->isChecked();
    config.speedCalibration = Std(LabeledEdit5->text());
    config.fuelCalibration = Std(LabeledEdit6->text());
    config.separator = Std(LabeledEdit1->text());
    config.prefix = Std(LabeledEdit2->text());
    config.suffix = Std(LabeledEdit3->text());
    config.version = Std(LabeledEdit7->text());
    return config;
}

}  // namespace tv
