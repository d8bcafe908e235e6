/*
 * Shows the T3 thresholds in a column of editable fields and sends them to the device on SET.
 * ShowThresholds fills the fields, holds the main window disabled and shows the dialog. A
 * completed SET, CANCEL, Escape and the window's close button all end in FormClose, which hides
 * the dialog and releases the main window; holdingMainWindow_ pairs each hold with one release.
 * Attach has to come first, as without a context the main window is not held and SET sends
 * nothing.
 */
#include "fmsmon/TForm6.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/Windows.h"
#include "fmsmon/NumberFields.h"
#include "fmsmon/OutputOperations.h"
#include "link/DeviceLink.h"

namespace tv {

TForm6::TForm6() : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("T3 Thresholds"));
    // The fields scroll when the screen is too short for one column of 22 (a laptop at 120 dpi).
    Fields = new QScrollArea(this);
    Fields->setObjectName(QStringLiteral("T3Fields"));
    Fields->setFrameShape(QFrame::NoFrame);
    Fields->setWidgetResizable(true);
    Fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fields = new QWidget(Fields);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    for (std::size_t i = 0; i < T3FieldCount; ++i) {
        const std::string_view caption = T3Fields[i].caption;
        Caption[i] = new QLabel(
            QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), fields);
        // The names of captions and fields are one apart: StaticText4 stands beside Edit5.
        Caption[i]->setObjectName(i == 0 ? QStringLiteral("THRESHOLD_RPM1")
                                         : QStringLiteral("StaticText%1").arg(i));
        Edit[i] = new QLineEdit(fields);
        Edit[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        Edit[i]->setMaximumWidth(110);
        Caption[i]->setBuddy(Edit[i]);
        grid->addWidget(Caption[i], static_cast<int>(i), 0);
        grid->addWidget(Edit[i], static_cast<int>(i), 1);
        // Captured by value, because the handler runs long after the loop variable is gone.
        const int index = static_cast<int>(i);
        connect(Edit[i], &QLineEdit::editingFinished, this, [this, index] { EditingDone(index); });
    }
    Button1 = new QPushButton(QStringLiteral("SET"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    CANCEL = new QPushButton(QStringLiteral("CANCEL"), this);
    CANCEL->setObjectName(QStringLiteral("CANCEL"));
    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(CANCEL, &QPushButton::clicked, this, &TForm6::CANCELClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(CANCEL);
    // Done after the grid is in place, since a scroll area expects the layout to be set before it
    // is given the widget. From here on the scroll area owns it.
    Fields->setWidget(fields);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Fields, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void TForm6::FitToScreen()
{
    // A fixed dialog border: the size of the contents, within the screen.
    QWidget* fields = Fields->widget();
    QSize size = fields->sizeHint();
    const QMargins margins = layout()->contentsMargins();
    // Repeats the constructor's layout by hand: the 6 is the spacing added above the buttons, and
    // the two layout spacings allow for the gaps between the items. A change there has to be made
    // here too.
    size += QSize(margins.left() + margins.right(),
                  margins.top() + margins.bottom() + 6 + Button1->sizeHint().height() +
                      layout()->spacing() * 2);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Room for the window manager's title bar and borders.
        const QSize room = screen->availableGeometry().size() - QSize(8, 32);
        // Must be tested before the size is cut to the room. With 800 pixels of content and room
        // for 700, a vertical scroll bar appears and takes width from the fields, and the
        // horizontal bar is switched off, so the width grows to make up for it.
        if (size.height() > room.height())
            size.rwidth() += Fields->verticalScrollBar()->sizeHint().width();
        size = size.boundedTo(room);
    }
    setFixedSize(size);
}

void TForm6::Attach(ProgramContext& context)
{
    context_ = &context;
}

// Rewrites a field in its own format once the user has finished with it; fields marked AsTyped are
// left alone.
void TForm6::EditingDone(int index)
{
    const ThresholdFormat format = T3Fields[static_cast<std::size_t>(index)].format;
    if (format == ThresholdFormat::AsTyped)
        return;
    QLineEdit* edit = Edit[static_cast<std::size_t>(index)];
    const QString normalised =
        QString::fromStdString(NormaliseThresholdText(edit->text().toStdString(), format));
    // Setting the text moves the cursor and clears the undo history, so an unchanged field is not
    // touched.
    if (edit->text() != normalised)
        edit->setText(normalised);
}

void TForm6::ShowThresholds(const T3Values& values)
{
    // setText does not emit editingFinished, so the values appear as given, without the rewriting
    // in EditingDone.
    for (std::size_t i = 0; i < T3FieldCount; ++i)
        Edit[i]->setText(QString::fromLatin1(values[i].data(),
                                             static_cast<qsizetype>(values[i].size())));
    // A second call while the dialog is open refills the fields but takes no second hold, because
    // FormClose releases only once.
    if (context_ && !holdingMainWindow_) {
        holdingMainWindow_ = true;
        HoldDisabled(context_->mainWindow);
        StackAbove(this, context_->mainWindow);
    }
    // The size has to be final before the dialog is centred by it.
    FitToScreen();
    CentreOn(this, nullptr);
    show();
    raise();
    activateWindow();
    Edit[0]->setFocus();
}

T3Values TForm6::Values() const
{
    T3Values values;
    for (std::size_t i = 0; i < T3FieldCount; ++i)
        values[i] = Edit[i]->text().toLatin1().toStdString();
    return values;
}

// Each refusal returns with the dialog still open and the entries kept. The fields are checked
// before the connection, so a bad value is reported even when the port is closed.
void TForm6::Button1Click()
{
    // One copy is both checked and written, so what is sent is what passed the check.
    const T3Values values = Values();
    // A field that is empty, holds a comma or a line break, or is no number would shift or spoil
    // every later threshold on the device. (A character outside Latin-1 becomes "?", no number.)
    if (const auto error = CheckT3Values(values)) {
        ShowMessageBox(this, QString::fromLatin1(T3FieldErrorText(values, *error)),
                       MsgKind::Error, MsgButtons::Ok);
        Edit[error->index]->setFocus();
        Edit[error->index]->selectAll();
        return;
    }
    if (!context_)
        return;
    DeviceLink& link = *context_->link;
    if (!link.ComPort1.Connected()) {
        ShowMessageBox(this, QStringLiteral("Please connect to serial port first!"), MsgKind::Error,
                       MsgButtons::Ok);
        return;
    }
    RunExchange([&] { WriteT3Thresholds(link, values); });
    FormClose();
}

void TForm6::CANCELClick()
{
    FormClose();
}

void TForm6::FormClose()
{
    hide();
    // The flag is cleared before the release, so a repeated close finds nothing to release. It is
    // set only when context_ is not null, which is why the pointer is used here without a test.
    if (holdingMainWindow_) {
        holdingMainWindow_ = false;
        ReleaseDisabled(context_->mainWindow);
    }
}

void TForm6::closeEvent(QCloseEvent* event)
{
    // Qt must not close the window by itself: FormClose does the hiding and also releases the main
    // window, which would otherwise stay disabled.
    event->ignore();
    FormClose();
}

void TForm6::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape as a QDialog does.
    if (event->key() == Qt::Key_Escape) {
        CANCELClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tv
