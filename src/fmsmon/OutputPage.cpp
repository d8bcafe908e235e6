#include "fmsmon/OutputPage.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tv {

OutputPage::OutputPage(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_Output_FMS"));

    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    Memo2->setFont(mono);

    start_fms_output = new QPushButton(QStringLiteral("START"), this);
    start_fms_output->setObjectName(QStringLiteral("start_fms_output"));
    QFont bold = start_fms_output->font();
    bold.setBold(true);
    start_fms_output->setFont(bold);
    start_fms_output->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_fms_output);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo2, 1);
    layout->addLayout(buttons);
}

bool OutputPage::DisplayRunning() const
{
    return start_fms_output->text() == QStringLiteral("STOP");
}

void OutputPage::AppendOutput(std::string_view chunk)
{
    // Bytes are shown one character each (Latin-1), so that saving gives back the same bytes; the
    // device ends its lines with CR LF, and the memo breaks lines at LF.
    QString text = QString::fromLatin1(chunk.data(), static_cast<qsizetype>(chunk.size()));
    text.remove(QLatin1Char('\r'));
    QScrollBar* bar = Memo2->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(Memo2->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    if (atEnd)
        bar->setValue(bar->maximum());
}

}  // namespace tv
