// The memo as its reader uses it: selecting, copying, finding, and reading back while lines arrive.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>

#include "OutputPageFixture.h"

namespace tv::test {
namespace {

std::string NumberedLines(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// The line at the top of the memo once the view has laid out what arrived.
QString TopRow(OutputMemo* memo)
{
    QCoreApplication::processEvents();
    return memo->indexAt(QPoint(1, 1)).data().toString();
}

// The pixels the window system has of `widget`, as against what it would draw now.
QImage OnScreen(QWidget* widget)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage Drawn(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPoint RowCentre(OutputMemo* memo, int row)
{
    return memo->visualRect(memo->model()->index(row, 0)).center();
}

}  // namespace

TEST_F(OutputPageTest, FindSelectsTheMatchingLinesAndCopyTakesTheSelection)
{
    page->AppendOutput("T1,88,1200\r\nT2,5\r\nT3,1\rT2,7\nlast");
    OutputMemo* memo = page->Memo2;
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(page->FindBar->isVisible());
    EXPECT_EQ(page->focusWidget(), page->FindText);
    QTest::keyClicks(page->FindText, "T2,");

    struct Step {
        Qt::KeyboardModifiers modifiers;
        int row;
    };
    // Down to the second T2 line, around to the first, and back past the start.
    for (const Step step : {Step{Qt::NoModifier, 1}, Step{Qt::NoModifier, 3},
                            Step{Qt::NoModifier, 1}, Step{Qt::ShiftModifier, 3}}) {
        QTest::keyClick(page->FindText, Qt::Key_Return, step.modifiers);
        EXPECT_EQ(memo->currentIndex().row(), step.row);
        EXPECT_EQ(memo->SelectedText(), step.row == 1 ? "T2,5" : "T2,7");
    }
    EXPECT_EQ(page->FindStatus->text(), "");
    EXPECT_EQ(page->start_fms_output->text(), "START");  // Enter in the find field only finds

    page->FindText->setText("T9");
    QTest::mouseClick(page->FindNext, Qt::LeftButton);
    EXPECT_EQ(page->FindStatus->text(), "\"T9\" is not in the output.");
    EXPECT_EQ(memo->currentIndex().row(), 3);

    // A mouse selection of three lines, copied with the keyboard.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(memo, 0));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowCentre(memo, 2));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "T1,88,1200\nT2,5\nT3,1");
}

TEST_F(OutputPageTest, TheMemoKeepsTheReadersPlaceWhileLinesArriveAndDrop)
{
    OutputMemo* memo = page->Memo2;
    page->AppendOutput(NumberedLines(1, OutputMemo::LineLimit));
    ASSERT_TRUE(memo->Following());
    EXPECT_FALSE(page->MemoFollow->isVisibleTo(page));
    const QModelIndex newest = memo->model()->index(OutputMemo::LineLimit - 1, 0);
    EXPECT_TRUE(memo->viewport()->rect().intersects(memo->visualRect(newest)));

    // The reader scrolls back: the memo stops following and offers the way back.
    QScrollBar* bar = memo->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    EXPECT_FALSE(memo->Following());
    EXPECT_TRUE(page->MemoFollow->isVisibleTo(page));
    const QString reading = TopRow(memo);
    ASSERT_TRUE(reading.startsWith("line "));

    // New lines arrive and as many old ones drop off the front: the same line stays on top.
    page->AppendOutput(NumberedLines(OutputMemo::LineLimit + 1, OutputMemo::LineLimit + 300));
    EXPECT_EQ(memo->DroppedLines(), 300u);
    EXPECT_EQ(TopRow(memo), reading);

    // A selection at the end holds the place too.
    QTest::mouseClick(page->MemoFollow, Qt::LeftButton);
    EXPECT_TRUE(memo->Following());
    EXPECT_FALSE(page->MemoFollow->isVisibleTo(page));
    EXPECT_EQ(TopRow(memo).isEmpty(), false);
    const QString bottomTop = TopRow(memo);
    memo->setCurrentIndex(memo->model()->index(memo->model()->rowCount() - 3, 0));
    EXPECT_FALSE(memo->Following());
    const QString selected = memo->SelectedText();
    ASSERT_EQ(selected, QStringLiteral("line %1").arg(OutputMemo::LineLimit + 299));
    page->AppendOutput(NumberedLines(OutputMemo::LineLimit + 301, OutputMemo::LineLimit + 310));
    EXPECT_EQ(TopRow(memo), bottomTop);
    // The selected line and the current line are still that line, now ten rows further up.
    EXPECT_EQ(memo->SelectedText(), selected);
    EXPECT_EQ(memo->currentIndex().data().toString(), selected);

    QTest::mouseClick(page->MemoFollow, Qt::LeftButton);
    page->AppendOutput(NumberedLines(OutputMemo::LineLimit + 311, OutputMemo::LineLimit + 400));
    EXPECT_TRUE(memo->Following());
    const QModelIndex last = memo->model()->index(memo->model()->rowCount() - 2, 0);
    EXPECT_EQ(last.data().toString(), QStringLiteral("line %1").arg(OutputMemo::LineLimit + 400));
    EXPECT_TRUE(memo->viewport()->rect().intersects(memo->visualRect(last)));
}

}  // namespace tv::test

namespace tv::test {

TEST_F(OutputPageTest, ALongLineAfterShortOnesCanBeScrolledToItsEnd)
{
    OutputMemo* memo = page->Memo2;
    page->AppendOutput("T2,5\r\n" + std::string(600, 'x') + "END\r\n");
    QCoreApplication::processEvents();
    const QFontMetrics metrics(memo->font());
    const int longLine = metrics.horizontalAdvance(QString(603, QLatin1Char('x')));
    // The view's width plus what its scroll bar reaches holds the whole long line.
    EXPECT_GE(memo->viewport()->width() + memo->horizontalScrollBar()->maximum(), longLine);
}

}  // namespace tv::test

namespace tv::test {

TEST_F(OutputPageTest, AFullMemoOnScreenShowsTheLinesThatArrivedInTheirPlace)
{
    OutputMemo* memo = page->Memo2;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(memo->window()));
    // A growing memo: rows and scroll bar as they would be drawn now, a line or two at a time.
    for (int line = 1; line <= 400; line += 2) {
        page->AppendOutput(NumberedLines(line, line + 1));
        QCoreApplication::processEvents();
        if (line % 40 == 1) {
            ASSERT_EQ(OnScreen(memo), Drawn(memo)) << "growing, line " << line;
        }
    }
    page->AppendOutput(NumberedLines(401, OutputMemo::LineLimit));
    QCoreApplication::processEvents();
    // In a full memo no row comes or goes: each row takes a later row's text. What is on screen
    // must be repainted with the new texts, following and while reading alike.
    for (int chunk = 1; chunk <= 3; ++chunk) {
        const int first = OutputMemo::LineLimit + 2 * chunk - 1;
        page->AppendOutput(NumberedLines(first, first + 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(OnScreen(memo), Drawn(memo)) << "following, chunk " << chunk;
    }
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    ASSERT_FALSE(memo->Following());
    page->AppendOutput(NumberedLines(OutputMemo::LineLimit + 7, OutputMemo::LineLimit + 9));
    QCoreApplication::processEvents();
    EXPECT_EQ(OnScreen(memo), Drawn(memo)) << "reading";
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 30));
    page->AppendOutput("line in progress");
    page->AppendOutput(" ends\r\n" + NumberedLines(OutputMemo::LineLimit + 10, OutputMemo::LineLimit + 12));
    QCoreApplication::processEvents();
    EXPECT_EQ(OnScreen(memo), Drawn(memo)) << "reading, a line selected";
}

}  // namespace tv::test

namespace tv::test {

// While following, arriving lines scroll the rows the view has; the view takes rows for all of
// them once a second, or at once when the reader reaches for the memo.
TEST_F(OutputPageTest, LinesThatArriveWhileFollowingAreAllThereForTheReader)
{
    OutputMemo* memo = page->Memo2;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(memo->window()));
    for (int line = 1; line <= 300; line += 3) {
        page->AppendOutput(NumberedLines(line, line + 2));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(memo->Following());
    // Nor does a piece of a line make the view add the rows (and lay out all of them).
    page->AppendOutput("line 30");
    EXPECT_LT(memo->model()->rowCount(), memo->blockCount());
    page->AppendOutput("0\r\n");
    const QModelIndex newest = memo->indexAt(QPoint(1, memo->viewport()->height() - 1));
    EXPECT_TRUE(newest.data().toString() == "line 300" || newest.data().toString().isEmpty());

    // A drag from the line under the mouse selects it and the lines down to where it ends, every
    // one of them there, and the lines stay where they were.
    const QString top = TopRow(memo);
    const QPoint first = RowCentre(memo, memo->indexAt(QPoint(1, 1)).row() + 2);
    const QPoint second = first + QPoint(0, 4 * memo->visualRect(memo->indexAt(first)).height());
    const QString pressed = memo->indexAt(first).data().toString();
    ASSERT_TRUE(pressed.startsWith("line "));
    const int from = pressed.mid(5).toInt();
    QTest::mousePress(memo->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseMove(memo->viewport(), first + QPoint(0, 3));
    QTest::mouseMove(memo->viewport(), second);
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_FALSE(memo->Following());
    EXPECT_EQ(memo->model()->rowCount(), memo->blockCount());
    EXPECT_EQ(TopRow(memo), top);
    EXPECT_EQ(memo->SelectedText(), QString::fromStdString(NumberedLines(from, from + 4))
                                        .remove(QLatin1Char('\r'))
                                        .chopped(1));

    // Back to following: after a while the view has a row for every line and the scroll bar
    // reaches them all.
    QTest::mouseClick(page->MemoFollow, Qt::LeftButton);
    QCoreApplication::processEvents();
    for (int line = 301; line <= 600; line += 3)
        page->AppendOutput(NumberedLines(line, line + 2));
    QCoreApplication::processEvents();
    EXPECT_LT(memo->model()->rowCount(), memo->blockCount());
    QTRY_COMPARE_WITH_TIMEOUT(memo->model()->rowCount(), memo->blockCount(), 5000);
    EXPECT_TRUE(memo->Following());
    QScrollBar* bar = memo->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    EXPECT_EQ(TopRow(memo), "line 1");
    EXPECT_EQ(OnScreen(memo), Drawn(memo));
}

}  // namespace tv::test
