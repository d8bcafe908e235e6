// The port dialog's controls, its list and rate buttons, and how it shows and hides.
#include "link/TForm2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ProgramContext.h"
#include "app/SelectedItemText.h"
#include "app/SettingsFile.h"
#include "app/Windows.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"

namespace tv {

namespace {

// The description has its own role, so the display text stays the bare port name that the base
// delegate draws.
constexpr int DescriptionRole = Qt::UserRole + 1;
constexpr int DescriptionGap = 14;
// The smallest size of the dialog: FitToEntries may widen it but keeps this height.
constexpr QSize DesignSize(388, 238);

// Draws the system's description of a port, dimmed, after its name.
class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString description = index.data(DescriptionRole).toString();
        if (description.isEmpty())
            return;
        const QString name = index.data(Qt::DisplayRole).toString();
        QRect area = option.rect.adjusted(
            option.fontMetrics.horizontalAdvance(name) + DescriptionGap, 0, -4, 0);
        painter->save();
        painter->setPen(option.state & QStyle::State_Selected
                            ? SelectedItemTextColor(option, option.palette.currentColorGroup())
                            : option.palette.color(QPalette::PlaceholderText));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(description, Qt::ElideRight, area.width()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
    }
};

}  // namespace

// Creates the controls as children of the dialog, so Qt deletes them with it, and connects their
// signals. The methods below use these pointers unchecked, so this has to run before them.
void TForm2::BuildLayout()
{
    setFixedSize(DesignSize);

    GroupBox1 = new QGroupBox(QStringLiteral("COM ports"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The list does not take ownership of its delegate; the parent given here does.
    ListBox1->setItemDelegate(new PortItemDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    (new QVBoxLayout(GroupBox1))->addWidget(ListBox1);

    RadioGroup1 = new QGroupBox(QStringLiteral("Baud rate"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* rates = new QGridLayout(RadioGroup1);
    for (int i = 0; i < 7; ++i) {
        // The button's index is also the index of its rate in UartRates, which CheckedRate and
        // ShowPortRate rely on.
        RadioButton[i] = new QRadioButton(QString::number(UartRates[i]), RadioGroup1);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // Fills columns of four: button 3 goes to row 3 of the first column, button 4 to row 0 of
        // the second.
        rates->addWidget(RadioButton[i], i % 4, i / 4);
        // Only the user's clicks apply a rate; the program checks buttons without reopening.
        connect(RadioButton[i], &QRadioButton::clicked, this, &TForm2::RateButtonClick);
    }
    // One button is checked from the start, so that CheckedRate has a rate to return.
    RadioButton[6]->setChecked(true);

    CheckBox1 = new QCheckBox(QStringLiteral("Handshake"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Unlike clicked, toggled also fires when the program changes the box, so such a change
    // reaches CheckBox1Change too.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Change);

    Button1 = new QPushButton(QStringLiteral("&Refresh"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&AUTO detect"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    CONNECT = new QPushButton(QStringLiteral("&CONNECT"), this);
    CONNECT->setObjectName(QStringLiteral("CONNECT"));
    QFont bold = CONNECT->font();
    bold.setBold(true);
    CONNECT->setFont(bold);
    CONNECT->setDefault(true);
    CONNECT->setAutoDefault(true);
    Button3 = new QPushButton(QStringLiteral("Close"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(CONNECT, &QPushButton::clicked, this, &TForm2::CONNECTClick);
    connect(Button3, &QPushButton::clicked, this, &TForm2::FormClose);
    // Clicks and the arrow keys alike; the program's own selections are kept out.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm2::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm2::CONNECTClick);

    auto* right = new QVBoxLayout;
    right->addWidget(RadioGroup1);
    right->addWidget(CheckBox1);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(CONNECT);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

// Goes by the selection, not the current row: a row can have the focus frame without being
// selected. Returns -1 when nothing is selected.
int TForm2::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.front());
}

// A list row serves as an index into entries_ because FillList adds the items in that order. The
// range check covers a list that no longer matches entries_. The pointer is into entries_ itself,
// so it must not be kept once that changes.
const PortEntry* TForm2::SelectedEntry() const
{
    const int row = SelectedRow();
    return row >= 0 && row < entries_.size() ? &entries_[row] : nullptr;
}

int TForm2::RowOf(const QString& name) const
{
    for (int row = 0; row < entries_.size(); ++row)
        if (entries_[row].name == name)
            return row;
    return -1;
}

// Selects a row for the program: with the list's signals blocked, ListBox1Click does not run as it
// would for the user's choice.
void TForm2::SelectRow(int row)
{
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(row);
    // The view missed the blocked signal; it must still paint the new current row.
    ListBox1->viewport()->update();
}

// While a search is running the label stays CONNECT even if a port is open at that moment.
void TForm2::ShowConnectState()
{
    const DeviceLink& link = *context_.link;
    CONNECT->setText(link.ComPort1.Connected() && !link.Session.Searching()
                         ? QStringLiteral("DISCONNECT")
                         : QStringLiteral("CONNECT"));
}

// Widens the dialog to its longest row: the list gets a temporary minimum width, the layout works
// out what the whole dialog then needs, and that width is fixed.
void TForm2::FitToEntries()
{
    const QFontMetrics metrics = ListBox1->fontMetrics();
    int widest = 0;
    for (const PortEntry& entry : entries_) {
        int width = metrics.horizontalAdvance(entry.name);
        // Uses the same gap and right inset as the delegate's paint: a name of 40 and a
        // description of 200 pixels need 40 + 14 + 200 + 4 = 258.
        if (!entry.description.isEmpty())
            width += DescriptionGap + metrics.horizontalAdvance(entry.description) + 4;
        widest = std::max(widest, width);
    }
    // Item margins, the frame and room for a scroll bar.
    const int listWidth = widest + 12 + 2 * ListBox1->frameWidth() +
                          ListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ListBox1->setMinimumWidth(std::min(listWidth, 900));
    // Applies the new minimum now, not at the next layout event, so that the width read below
    // includes it.
    layout()->activate();
    int width = std::max(DesignSize.width(), layout()->totalMinimumSize().width());
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    // The minimum was only for measuring. Left in place, it would keep the list from shrinking
    // when the screen limits the dialog's width.
    ListBox1->setMinimumWidth(0);
    setFixedSize(std::max(width, DesignSize.width()), DesignSize.height());
}

// Rebuilds the rows from entries_ in the same order and leaves none selected.
void TForm2::FillList()
{
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
    }
    for (const PortEntry& entry : entries_) {
        // Passing the list as parent appends the item and hands it over; clear() deletes it at the
        // next fill.
        auto* item = new QListWidgetItem(entry.name, ListBox1);
        item->setData(DescriptionRole, entry.description);
        QString tip = entry.location.isEmpty() ? entry.name : entry.location;
        if (!entry.description.isEmpty())
            tip += QStringLiteral("\n") + entry.description;
        item->setToolTip(tip);
    }
    FitToEntries();
}

// Returns 0 when no button is checked, which is how ShowPortRate leaves them for a rate without a
// button.
int TForm2::CheckedRate() const
{
    for (int i = 0; i < 7; ++i)
        if (RadioButton[i]->isChecked())
            return UartRates[i];
    return 0;
}

void TForm2::ShowRate(int rate)
{
    const auto found = std::find(UartRates.begin(), UartRates.end(), rate);
    if (found != UartRates.end()) {
        RadioButton[found - UartRates.begin()]->setChecked(true);
        return;
    }
    // No button for this rate: none is checked (an exclusive group cannot uncheck its last one).
    for (QRadioButton* button : RadioButton) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void TForm2::ShowDialog()
{
    // Every way in (menu, lamp, a page's offer) comes here or to QuickConnect.
    if (context_.RefusedInLogMode())
        return;
    if (!holdingMainWindow_) {
        holdingMainWindow_ = true;
        HoldDisabled(context_.mainWindow);
    }
    StackAbove(this, context_.mainWindow);
    CentreOn(this, context_.mainWindow);
    const bool connected = context_.link->ComPort1.Connected();
    if (!connected && !keepFoundPort_ && !entries_.isEmpty()) {
        int row = RowOf(QString::fromStdString(context_.settings->values.LAST_COM));
        // With the demo device served, it stands in for a last-used port that is not there.
        if (row < 0 && !sources_.demoLocation.isEmpty())
            row = RowOf(PortSources::DemoName);
        // A row with the focus frame must also be the selected one, or CONNECT finds none.
        SelectRow(row >= 0 ? row : 0);
    }
    // The link's rate, also while the port stands at a rate of a sequence's own (the bootloader's
    // after an upload, until the Update page gives the port back).
    if (connected)
        ShowRate(context_.link->Session.Rate());
    ShowConnectState();
    show();
    raise();
    activateWindow();
    ListBox1->setFocus();
}

// Hides the dialog and gives the main window back. A repeated call finds the flag cleared and
// releases nothing.
void TForm2::FormClose()
{
    hide();
    if (holdingMainWindow_) {
        holdingMainWindow_ = false;
        ReleaseDisabled(context_.mainWindow);
    }
}

// Goes through Button3, so that rejecting the dialog takes the same path as Close, and does
// nothing while the button or the dialog is disabled.
void TForm2::reject()
{
    if (Button3->isEnabled() && isEnabled())
        Button3->click();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    // The event is refused in every case, because FormClose does the hiding and also releases the
    // main window.
    event->ignore();
    // While an exchange runs (AUTO detect, a connect) the dialog stays: closing it would give the
    // main window back in the middle of the exchange.
    if (!isEnabled() || InsideWait())
        return;
    FormClose();
}

}  // namespace tv
