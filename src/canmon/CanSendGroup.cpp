// The "Send CAN frame" group: one hand-made frame written to the device in LOG mode.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "canmon/CanBusPage.h"
#include "canmon/PageButton.h"
#include "canmon/SendFrame.h"
#include "link/DeviceLink.h"

namespace tv {

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// Creates the group's widgets, connects them and lays them out, then returns the box for the
// caller to place. The widgets are children of GroupBox6, so Qt deletes them with it, and the two
// radio buttons exclude each other because they share that parent.
QGroupBox* CanBusPage::BuildSendGroup()
{
    GroupBox6 = new QGroupBox(QStringLiteral("Send CAN frame"), this);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    RadioButton_11bits = new QRadioButton(QStringLiteral("11bits"), GroupBox6);
    RadioButton_11bits->setObjectName(QStringLiteral("RadioButton_11bits"));
    RadioButton_29bits = new QRadioButton(QStringLiteral("29bits"), GroupBox6);
    RadioButton_29bits->setObjectName(QStringLiteral("RadioButton_29bits"));
    RadioButton_29bits->setChecked(true);

    // Shared by the identifier, length and data fields, so GroupBox6 must exist before the first
    // call.
    const auto edit = [this](const QString& name, const QString& text, int width) {
        auto* e = new QLineEdit(text, GroupBox6);
        e->setObjectName(name);
        e->setFixedWidth(width);
        return e;
    };
    Edit21 = edit(QStringLiteral("Edit21"), QStringLiteral("1FFFFFFF"), 90);
    // Eight characters are the hexadecimal digits of a full 29-bit identifier.
    Edit21->setMaxLength(8);
    Edit22 = edit(QStringLiteral("Edit22"), QStringLiteral("8"), 40);
    // The checks run when editing ends, by Enter or loss of focus, and not at each key, so a
    // half-typed value is left alone.
    connect(Edit21, &QLineEdit::editingFinished, this, &CanBusPage::Edit21EditingDone);
    connect(Edit22, &QLineEdit::editingFinished, this, &CanBusPage::Edit22EditingDone);
    // What the user types is theirs again, even before the field's check runs.
    connect(Edit21, &QLineEdit::textEdited, this, [this] { identifierReplaced_.clear(); });
    connect(Edit22, &QLineEdit::textEdited, this, [this] { lengthReplaced_.clear(); });
    auto* idLabel = new QLabel(QStringLiteral("ID CAN"), GroupBox6);
    idLabel->setBuddy(Edit21);
    auto* lengthLabel = new QLabel(QStringLiteral("Length"), GroupBox6);
    lengthLabel->setBuddy(Edit22);
    auto* dataLabel = new QLabel(QStringLiteral("Data"), GroupBox6);

    // The ampersand makes D the button's shortcut key.
    Button_send_can = AddButton(GroupBox6, "Button_send_can", QStringLiteral("SEN&D"), this,
                                &CanBusPage::Button_send_canClick);
    Button_send_can->setEnabled(false);

    auto* grid = new QGridLayout(GroupBox6);
    grid->addWidget(RadioButton_11bits, 0, 0);
    grid->addWidget(RadioButton_29bits, 1, 0);
    grid->addWidget(idLabel, 0, 1);
    grid->addWidget(Edit21, 1, 1);
    grid->addWidget(lengthLabel, 0, 2);
    grid->addWidget(Edit22, 1, 2);
    grid->addWidget(dataLabel, 0, 3, 1, 8);
    // The eight data fields take grid columns 3 to 10, under the label that spans the same eight
    // columns; the send button follows in column 11. Object names count from 1 while the array
    // counts from 0, so Edit_digit[0] is "Edit_digit1".
    for (int i = 0; i < 8; ++i) {
        Edit_digit[static_cast<std::size_t>(i)] =
            edit(QStringLiteral("Edit_digit%1").arg(i + 1), QStringLiteral("FF"), 34);
        Edit_digit[static_cast<std::size_t>(i)]->setMaxLength(2);
        grid->addWidget(Edit_digit[static_cast<std::size_t>(i)], 1, 3 + i);
    }
    grid->addWidget(Button_send_can, 1, 11);
    return GroupBox6;
}

// Puts the checked text back in the field and keeps what the check reports as replaced, for
// Button_send_canClick to pass on. The radio button chosen at this moment decides whether the text
// is checked as a 29-bit or an 11-bit identifier.
void CanBusPage::Edit21EditingDone()
{
    const FieldCheck check =
        CheckCanIdentifierField(Edit21->text().toStdString(), RadioButton_29bits->isChecked());
    // QLineEdit emits textEdited only for the user's typing, so setText does not run the handler
    // that clears identifierReplaced_.
    Edit21->setText(Text(check.text));
    identifierReplaced_ = check.replaced;
    if (!check.message.empty())
        ShowMessage(this, Text(check.message));
}

void CanBusPage::Edit22EditingDone()
{
    const FieldCheck check = CheckCanLengthField(Edit22->text().toStdString());
    Edit22->setText(Text(check.text));
    lengthReplaced_ = check.replaced;
    // The message comes last, when the field and lengthReplaced_ already hold the outcome of the
    // check.
    if (!check.message.empty())
        ShowMessage(this, Text(check.message));
}

// Collects the fields as text, lets BuildSendFrame check them and build the frame, then shows any
// changed text and sends. An empty frame means there is nothing to send, and the result's message
// is shown instead.
void CanBusPage::Button_send_canClick()
{
    SendFrameFields fields;
    fields.extended = RadioButton_29bits->isChecked();
    fields.identifier = Edit21->text().toStdString();
    fields.length = Edit22->text().toStdString();
    for (std::size_t i = 0; i < fields.data.size(); ++i)
        fields.data[i] = Edit_digit[i]->text().toStdString();
    // The earlier replacements go along with the texts, since the fields alone no longer show what
    // the user first typed.
    fields.identifierReplaced = identifierReplaced_;
    fields.lengthReplaced = lengthReplaced_;
    fields.readOnlyReport = readOnlyReport_;
    const SendFrameResult result = BuildSendFrame(fields);
    // Changed texts are written back before the frame is tested, so the fields show them even when
    // nothing is sent. A text that is not set leaves its field and its note as they are.
    if (result.identifierText) {
        Edit21->setText(Text(*result.identifierText));
        identifierReplaced_ = result.identifierReplaced;
    }
    if (result.lengthText) {
        Edit22->setText(Text(*result.lengthText));
        lengthReplaced_ = result.lengthReplaced;
    }
    if (result.frame.empty()) {
        ShowMessage(this, Text(result.message));
        return;
    }
    RunExchange([&] { context_.link->WriteRaw(result.frame); });
}

}  // namespace tv
