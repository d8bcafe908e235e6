#include "update/UpdatePage.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tv {

UpdatePage::UpdatePage(ProgramContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_update"));

    progress_download = new QProgressBar(this);
    progress_download->setObjectName(QStringLiteral("progress_download"));
    progress_download->setMinimum(0);
    progress_download->setValue(0);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(QString::fromLatin1(UpdateLogFirstLine));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_download);
    layout->addWidget(Memo1, 1);
}

}  // namespace tv
