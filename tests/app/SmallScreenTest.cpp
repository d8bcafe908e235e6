// A laptop's 1366 x 768 screen at 120 dpi: the main window and the port dialog fit on it, and the
// Settings page keeps its buttons in sight and scrolls its controls.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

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

}  // namespace
}  // namespace tv::test
