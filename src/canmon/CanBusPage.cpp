#include "canmon/CanBusPage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

CanBusPage::CanBusPage(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_can_network"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(15);
    ListBox1->setFont(mono);
    ListBox1->setFocusPolicy(Qt::NoFocus);

    start_LOG_mode = new QPushButton(QStringLiteral("CONNECT"), this);
    start_LOG_mode->setObjectName(QStringLiteral("start_LOG_mode"));
    QFont bold = start_LOG_mode->font();
    bold.setBold(true);
    start_LOG_mode->setFont(bold);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_LOG_mode);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);

    ResetList();
}

void CanBusPage::ResetList()
{
    CanDisplayLines.assign(1, std::string(CanListHeader));
    ListBox1->clear();
    ListBox1->addItem(QString::fromLatin1(CanListHeader.data(), qsizetype(CanListHeader.size())));
    ListBox1->setCurrentRow(0);
}

}  // namespace tv
