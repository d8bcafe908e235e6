// A laptop's 1366 x 768 screen at 120 dpi: the RS232 Output page keeps its buttons in sight and
// the T3 dialog fits the screen, every field within reach.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>

#include "fmsmon/OutputPage.h"
#include "fmsmon/TForm6.h"
#include "fmsmon/TrendChart.h"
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

TEST_F(SmallScreenOutputTest, ChartTitlesStayWholeAndApartAtTheSmallestWindow)
{
    Start();
    OutputPage* page = form1->TabSheet_Output_FMS;
    form1->SetActivePage(page);
    form1->resize(1, 1);  // as small as the window lets itself be made
    QCoreApplication::processEvents();
    TrendChart* chart = page->Chart;
    const auto check = [&](const char* where) {
        const TrendChart::Places places = chart->Layout();
        const QFontMetrics metrics = chart->fontMetrics();
        EXPECT_GE(places.speedTitle.width(), metrics.horizontalAdvance(TrendChart::SpeedTitle()))
            << where;
        EXPECT_GE(places.rpmTitle.width(), metrics.horizontalAdvance(TrendChart::RpmTitle()))
            << where;
        EXPECT_FALSE(places.speedTitle.intersects(places.rpmTitle)) << where;
        EXPECT_TRUE(chart->rect().contains(places.speedTitle)) << where;
        EXPECT_TRUE(chart->rect().contains(places.rpmTitle)) << where;
        // Below both titles, and tall enough to be drawn at all.
        EXPECT_GT(places.plot.top(), std::max(places.speedTitle.bottom(), places.rpmTitle.bottom()))
            << where;
        EXPECT_GE(places.plot.height(), 20) << where;
        // The minutes written under the plot are as far apart as the widest of them is wide.
        const int minutes = static_cast<int>(TrendChart::SpanMs / 60000);
        EXPECT_GE(places.plot.width() * places.minuteStep / minutes,
                  metrics.horizontalAdvance(QStringLiteral("-%1 min").arg(minutes)))
            << where;
        return places;
    };
    check("as laid out");
    // The user drags the values column to its narrowest: the titles no longer share a line.
    Find<QSplitter>(page, "OutputSplitter")->setSizes({10000, 1});
    QCoreApplication::processEvents();
    const TrendChart::Places narrow = check("values column at its narrowest");
    EXPECT_GT(narrow.rpmTitle.top(), narrow.speedTitle.top());
}

}  // namespace
}  // namespace tv::test
