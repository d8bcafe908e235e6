/*
 * Builds the Settings page in code, gives its controls their start values and connects its
 * buttons. The constructor calls one builder per area; each creates its widgets, stores them in
 * the page's public pointers and returns a container for the constructor to place. Those pointers
 * have no value until their builder has run, so the rules and buttons are connected last. Object
 * names continue one numbering across builders: check boxes 1 to 10 are frames and 11 to 34 mask
 * bits, and edits 1 to 10 are repeat times and 11 to 20 start delays.
 */
#include "config/SettingsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/LabeledEdit.h"
#include "config/FrameHints.h"

namespace tv {

namespace {

// Shared by the check boxes and the edits. The three frame groups are separate layouts, so only
// equal heights, spacing and margins keep frame k on one line across them.
constexpr int RowHeight = 26;

// Indexed by k - 1, so the reserved frame 9 is entry 8.
const char* const FrameCaptions[10] = {
    "Readable table",      "Spreadsheet",         "T1 frame (instants)", "T2 frame (totals)",
    "T5 frame (tacho)",    "T6 frame (mils)",     "T7 frame (totals)",   "TE frame (electric)",
    "Reserved",            "Tx frame (trailer)"};
// "&&" shows one "&" (a single one would mark a shortcut key).
const char* const MaskCaptions[17] = {
    "Engine Speed",       "Acc. pedal && Engine Load", "Tachograph data",  "Speed, Pedals",
    "Service Distance",   "Vehicle Distance",         "Engine Hours",     "Fuel Consumption",
    "Vehicle Weight",     "Engine temperature",       "Fuel Level",       "Vehicle ID",
    "Ambient Temp",       "Driver ID",                "Fuel Economy, Fuel Rate",
    "PTO Engagement",     "Total Fuel High Resolution"};

// Passes the length along because a string_view need not end in a null character. The QString
// holds its own copy.
QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Constructing the layout with a parent installs it there, and the parent then owns it. The frame
// groups share these margins so that their rows line up.
QVBoxLayout* RowsLayout(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setSpacing(4);
    layout->setContentsMargins(8, 6, 8, 8);
    return layout;
}

// Returns the inner edit, not the box around it, so the page's LabeledEdit pointers can be used as
// plain QLineEdits. The box stays in the layout and belongs to the widget tree.
QLineEdit* AddLabeledEdit(QLayout* layout, const char* name, const char* label, QWidget* parent)
{
    auto* box = new LabeledEdit(QString::fromLatin1(name), QString::fromLatin1(label), parent);
    layout->addWidget(box);
    return box->edit();
}

}  // namespace

SettingsPage::SettingsPage(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_settings"));

    // On a small screen at a large font the controls scroll; the buttons stay in sight.
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("SettingsControls"));
    auto* top = new QHBoxLayout;
    // The builders parent their containers to the page. Adding this row to the layout of the
    // controls widget below moves them into the scrolled area.
    top->addWidget(BuildFrames());
    top->addWidget(BuildRates());
    // The stretch of 1 gives spare width to the text column; the frames and rates keep their
    // natural width.
    top->addWidget(BuildTexts(), 1);
    auto* controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addLayout(top);
    controlsLayout->addWidget(BuildMask());
    controlsLayout->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the controls widget grow with the viewport. Without this it would stay at its own size
    // and the stretches inside would have no room to share.
    scroll->setWidgetResizable(true);
    scroll->setWidget(controls);
    // The page's own background shows through, as without the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns this property on for the widget it is given.
    controls->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    // Placed in the page's layout, outside the scroll area, with no stretch.
    layout->addWidget(BuildButtons());

    // Runs after the builders, since it needs their pointers, and after the start values are set,
    // so setting those does not run the rules.
    ConnectRules();
    connect(Button1, &QPushButton::clicked, this, &SettingsPage::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &SettingsPage::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &SettingsPage::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &SettingsPage::Button2Click);
    connect(Button5, &QPushButton::clicked, this, &SettingsPage::Button5Click);
}

QWidget* SettingsPage::BuildFrames()
{
    auto* frames = new QWidget(this);
    auto* row = new QHBoxLayout(frames);
    row->setContentsMargins(0, 0, 0, 0);

    auto* boxes = new QGroupBox(QStringLiteral("Serial frames"), frames);
    boxes->setObjectName(QStringLiteral("GroupBoxFrames"));
    GroupBox3 = new QGroupBox(QStringLiteral("Repeat time"), frames);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setToolTip(Text(hint::RepeatTime));
    GroupBox4 = new QGroupBox(QStringLiteral("Start delay time"), frames);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setToolTip(Text(hint::StartDelay));
    QVBoxLayout* boxRows = RowsLayout(boxes);
    QVBoxLayout* repeatRows = RowsLayout(GroupBox3);
    QVBoxLayout* delayRows = RowsLayout(GroupBox4);

    // Frame 3, for example, gets CheckBox3, Edit3 and Edit13, all stored at index 2 of their
    // arrays.
    for (int k = 1; k <= 10; ++k) {
        QCheckBox* box = new QCheckBox(QString::fromLatin1(FrameCaptions[k - 1]), boxes);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(k));
        box->setToolTip(QString::fromStdString(FrameHint(k)));
        box->setFixedHeight(RowHeight);
        boxRows->addWidget(box);
        FrameBox[k - 1] = box;

        // One pass makes the repeat edit and the next the delay edit. The tuple carries the
        // array's address because each tuple is copied; a copied array would leave the member
        // unset.
        for (auto [edits, group, rows, number] :
             {std::tuple{&RepeatTime, GroupBox3, repeatRows, k},
              std::tuple{&StartDelay, GroupBox4, delayRows, k + 10}}) {
            auto* edit = new QLineEdit(QStringLiteral("0"), group);
            edit->setObjectName(QStringLiteral("Edit%1").arg(number));
            edit->setFixedSize(64, RowHeight);
            edit->setAlignment(Qt::AlignRight);
            rows->addWidget(edit);
            (*edits)[k - 1] = edit;
        }
    }
    // The reserved frame is kept by the device but not offered to the user.
    FrameBox[8]->setEnabled(false);
    // Index 8 is frame 9. Its controls are disabled but still stored, so index k - 1 holds for
    // each of the ten frames.
    RepeatTime[8]->setEnabled(false);
    StartDelay[8]->setEnabled(false);

    row->addWidget(boxes);
    row->addWidget(GroupBox3);
    row->addWidget(GroupBox4);
    return frames;
}

QWidget* SettingsPage::BuildRates()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    RadioGroup1 = new QGroupBox(QStringLiteral("CAN baudrate"), column);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setToolTip(Text(hint::CanBaudrate));
    auto* can = new QGridLayout(RadioGroup1);
    // Fills a column of four, then the next: i = 5 goes to row 1, column 1.
    for (int i = 0; i < 8; ++i) {
        CanRate[i] = new QRadioButton(Text(CanRateTexts[i]), RadioGroup1);
        CanRate[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        can->addWidget(CanRate[i], i % 4, i / 4);
    }
    // Index 6 is RadioButton7. Radio buttons with the same parent exclude one another, so CAN and
    // UART each keep their own choice because they sit in different group boxes.
    CanRate[6]->setChecked(true);
    CheckBox37 = new QCheckBox(QStringLiteral("AutoBaud"), RadioGroup1);
    CheckBox37->setObjectName(QStringLiteral("CheckBox37"));
    // Row 4 is the first one below the rate buttons, which use rows 0 to 3; the box spans both
    // columns.
    can->addWidget(CheckBox37, 4, 0, 1, 2);

    RadioGroup2 = new QGroupBox(QStringLiteral("UART baudrate"), column);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup2->setToolTip(Text(hint::UartBaudrate));
    auto* uart = new QGridLayout(RadioGroup2);
    for (int i = 0; i < 7; ++i) {
        UartRate[i] = new QRadioButton(Text(UartRateTexts[i]), RadioGroup2);
        // Continues the CAN numbering: i = 0 is RadioButton9 and i = 6 is RadioButton15.
        UartRate[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 9));
        uart->addWidget(UartRate[i], i % 4, i / 4);
    }
    UartRate[6]->setChecked(true);
    CheckBox35 = new QCheckBox(QStringLiteral("Handshake"), RadioGroup2);
    CheckBox35->setObjectName(QStringLiteral("CheckBox35"));
    uart->addWidget(CheckBox35, 4, 0, 1, 2);

    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);
    layout->addStretch(1);
    return column;
}

QWidget* SettingsPage::BuildMask()
{
    CheckGroup1 = new QGroupBox(QStringLiteral("Frame mask"), this);
    CheckGroup1->setObjectName(QStringLiteral("CheckGroup1"));
    CheckGroup1->setToolTip(Text(hint::FrameMask));
    auto* grid = new QGridLayout(CheckGroup1);
    grid->setVerticalSpacing(2);
    // Each of the 24 bits gets a box, so MaskBox has no empty pointer, though only the first 17
    // have a caption and a place in the grid.
    for (int bit = 0; bit < 24; ++bit) {
        // Also guards the caption lookup, as MaskCaptions has 17 entries.
        const bool visible = bit < 17;
        auto* box = new QCheckBox(visible ? QString::fromLatin1(MaskCaptions[bit])
                                          : QStringLiteral("reserved"),
                                  CheckGroup1);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(bit + 11));
        box->setChecked(true);
        if (visible) {
            // Columns of five, filled downwards: bit 16 goes to row 1, column 3.
            grid->addWidget(box, bit % 5, bit / 5);
        } else {
            // Disabled one by one, so these boxes stay disabled when the whole group is enabled
            // again. They remain checked, and being outside the grid they take up no space.
            box->setEnabled(false);
            box->setVisible(false);
        }
        MaskBox[bit] = box;
    }
    // Enabled only while the Readable table or the Spreadsheet frame is on.
    CheckGroup1->setEnabled(false);
    return CheckGroup1;
}

QWidget* SettingsPage::BuildTexts()
{
    auto* row = new QWidget(this);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    GroupBox5 = new QGroupBox(row);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setToolTip(Text(hint::FrameConfiguration));
    auto* texts = new QHBoxLayout(GroupBox5);
    LabeledEdit1 = AddLabeledEdit(texts, "LabeledEdit1", "Field separator", GroupBox5);
    LabeledEdit2 = AddLabeledEdit(texts, "LabeledEdit2", "Prefix", GroupBox5);
    LabeledEdit3 = AddLabeledEdit(texts, "LabeledEdit3", "Suffix", GroupBox5);
    LabeledEdit1->setText(QStringLiteral(","));
    LabeledEdit1->setToolTip(Text(hint::Separator));
    // The bracketed word is ordinary text in the edit and stands for no prefix, as the hint
    // describes.
    LabeledEdit2->setText(QStringLiteral("[NULL]"));
    LabeledEdit2->setToolTip(Text(hint::Prefix));
    LabeledEdit3->setText(QStringLiteral("[CR][LF]"));
    LabeledEdit3->setToolTip(Text(hint::Suffix));

    GroupBox1 = new QGroupBox(QStringLiteral("Calibration coefficients"), row);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setToolTip(Text(hint::Calibration));
    auto* calibration = new QHBoxLayout(GroupBox1);
    LabeledEdit5 = AddLabeledEdit(calibration, "LabeledEdit5", "Speed", GroupBox1);
    LabeledEdit6 = AddLabeledEdit(calibration, "LabeledEdit6", "Fuel consumption", GroupBox1);
    for (QLineEdit* edit : {LabeledEdit5, LabeledEdit6})
        edit->setText(QStringLiteral("1.000000"));
    LabeledEdit5->setToolTip(Text(hint::SpeedCalibration));
    LabeledEdit6->setToolTip(Text(hint::FuelCalibration));

    auto* versionBox = new QWidget(row);
    auto* versionLayout = new QVBoxLayout(versionBox);
    versionLayout->setContentsMargins(0, 0, 0, 0);
    LabeledEdit7 =
        AddLabeledEdit(versionLayout, "LabeledEdit7", "Orvex FMS interface - version", versionBox);
    // Stops typing only; code can still change the text. Button1Click clears it before a read, and
    // GetConfigFromDevice sends it out with ConfigurationRead.
    LabeledEdit7->setReadOnly(true);
    LabeledEdit7->setToolTip(Text(hint::Version));

    layout->addWidget(GroupBox5);
    layout->addWidget(GroupBox1);
    layout->addWidget(versionBox);
    layout->addStretch(1);
    return row;
}

QWidget* SettingsPage::BuildButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Pairs the address of each button member with its caption, in display order from left to
    // right. The & marks the shortcut letter, so "S&et" answers to E.
    const std::pair<QPushButton**, const char*> buttons[] = {
        {&Button1, "&Get config from device"}, {&Button4, "S&et config to device"},
        {&Button3, "Save configuration file"}, {&Button2, "Load configuration file"},
        {&Button5, "&Default configuration"},
    };
    // Runs parallel to the table above: entry 1 is Button4 in both. A new button needs a line in
    // each, and the loop count must follow.
    const char* names[] = {"Button1", "Button4", "Button3", "Button2", "Button5"};
    for (int i = 0; i < 5; ++i) {
        *buttons[i].first = new QPushButton(QString::fromLatin1(buttons[i].second), row);
        (*buttons[i].first)->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(*buttons[i].first);
        // The stretch after the second button keeps the two device buttons on the left and pushes
        // the file and default buttons to the right.
        if (i == 1)
            layout->addStretch(1);
    }
    return row;
}

}  // namespace tv
