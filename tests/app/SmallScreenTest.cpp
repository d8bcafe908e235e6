// A laptop's 1366 x 768 screen at 120 dpi: the main window and the port dialog fit on it, and the
// Settings page keeps its buttons in sight and scrolls its controls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include <QTabWidget>
#include <QTreeWidget>

#include "app/ClockLabel.h"
#include "canmon/CanBusPage.h"
#include "canmon/SignalsPanel.h"

#include "config/SettingsPage.h"
#include "link/TForm2.h"
#include "support/ProgramTest.h"

namespace tv::test {
namespace {

// Room for a window manager's title bar and borders.
constexpr QSize FrameAllowance(8, 32);

class SmallScreenTest : public ProgramTest {};

TEST_F(SmallScreenTest, WindowsFitTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 1366 x 768 pixels at 120 dpi are 1093 x 614 of Qt's device-independent pixels.
    ASSERT_EQ(screen.size(), QSize(1093, 614));
    Start();
    const QSize window = form1->size() + FrameAllowance;
    EXPECT_LE(window.width(), screen.width());
    EXPECT_LE(window.height(), screen.height());
    EXPECT_LE(form1->minimumSizeHint().height() + FrameAllowance.height(), screen.height());
    EXPECT_TRUE(screen.contains(form1->frameGeometry())) << form1->frameGeometry().y();

    SettingsPage* page = form1->TabSheet_settings;
    for (QPushButton* button : {page->Button1, page->Button4, page->Button3, page->Button2,
                                page->Button5}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(page->rect().contains(QRect(button->mapTo(page, QPoint(0, 0)), button->size())))
            << button->objectName().toStdString();
    }
    auto* scroll = Find<QScrollArea>(page, "SettingsScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    scroll->ensureWidgetVisible(page->CheckGroup1);

    form1->Form2()->ShowDialog();
    const QSize dialog = form1->Form2()->size() + FrameAllowance;
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
}

TEST_F(SmallScreenTest, AtItsSmallestTheWindowShowsTheWholeDateAndTime)
{
    Start();
    auto* clock = Find<ClockLabel>(form1.get(), "StatusPanel3");
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !clock->text().isEmpty(); }));
    form1->resize(1, 1);  // as small as the window lets itself be made
    QCoreApplication::processEvents();
    EXPECT_LT(form1->width(), 940);
    EXPECT_LE(form1->width() + FrameAllowance.width(),
              QGuiApplication::primaryScreen()->availableGeometry().width());

    // The design's text stays the text; what is shown holds the date and the time, and fits.
    EXPECT_EQ(clock->text().size(), 27);
    const QString shown = clock->Shown();
    EXPECT_TRUE(shown.contains(clock->text().trimmed())) << shown.toStdString();
    EXPECT_LE(clock->fontMetrics().horizontalAdvance(shown), clock->contentsRect().width());
    // The four panels side by side, none over another, the clock within the bar.
    QStatusBar* bar = form1->statusBar();
    int left = 0;
    for (const char* name : {"StatusPanel0", "StatusPanel1", "StatusPanel2", "StatusPanel3"}) {
        const QRect panel = Find<QWidget>(bar, QString::fromLatin1(name))->geometry();
        EXPECT_GE(panel.left(), left) << name;
        EXPECT_LE(panel.right(), bar->rect().right()) << name;
        left = panel.right() + 1;
    }
}

TEST_F(SmallScreenTest, AtItsSmallestTheCanPageShowsItsSignalsAndTheirButtons)
{
    Start();
    form1->resize(1, 1);  // as small as the window lets itself be made
    ClickTab(1);
    CanBusPage* page = form1->TabSheet_can_network;
    page->CanViews->setCurrentWidget(page->Signals);
    QCoreApplication::processEvents();
    auto* tree = Find<QTreeWidget>(page, "SignalsView");
    ASSERT_NE(tree, nullptr);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             tree, page->Signals->LoadDbc, page->Signals->ForgetDbc, page->start_LOG_mode}) {
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        EXPECT_TRUE(page->rect().contains(QRect(widget->mapTo(page, QPoint(0, 0)), widget->size())))
            << widget->objectName().toStdString();
    }
    // Room for a message and a few of its signals.
    EXPECT_GE(tree->viewport()->height(), 4 * tree->fontMetrics().height());
    for (QPushButton* button : {page->Signals->LoadDbc, page->Signals->ForgetDbc})
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
}

}  // namespace
}  // namespace tv::test
