// A laptop's 1366 x 768 screen at 120 dpi: the RS232 Output page keeps its buttons in sight and
// the T3 dialog fits the screen, every field within reach.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include "fmsmon/OutputPage.h"
#include "fmsmon/TForm6.h"
#include "support/ProgramTest.h"

namespace tv::test {
namespace {

class SmallScreenOutputTest : public ProgramTest {};

bool Inside(QWidget* outer, QWidget* inner)
{
    return outer->rect().contains(QRect(inner->mapTo(outer, QPoint(0, 0)), inner->size()));
}

TEST_F(SmallScreenOutputTest, PageAndDialogFitTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(1093, 614));
    Start();
    OutputPage* page = form1->TabSheet_Output_FMS;
    form1->SetActivePage(page);
    for (QWidget* control : std::initializer_list<QWidget*>{
             page->start_fms_output, page->Button6, page->Button7, page->LogToFile,
             page->Button15, page->Button17, page->Edit25, page->Button19}) {
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_TRUE(Inside(page, control)) << control->objectName().toStdString();
    }

    TForm6* form6 = form1->Form6();
    form6->ShowThresholds({});
    const QSize dialog = form6->size() + QSize(8, 32);
    EXPECT_LE(dialog.width(), screen.width());
    EXPECT_LE(dialog.height(), screen.height());
    EXPECT_TRUE(Inside(form6, form6->Button1));
    EXPECT_TRUE(Inside(form6, form6->CANCEL));
    form6->Fields->ensureWidgetVisible(form6->Edit[21]);
    EXPECT_TRUE(Inside(form6->Fields->viewport(), form6->Edit[21]));
    EXPECT_GE(form6->Edit[21]->width(), 80);
    form6->CANCELClick();
    EXPECT_TRUE(form1->isEnabled());
}

}  // namespace
}  // namespace tv::test
