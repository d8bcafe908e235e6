/*
 * Stacks a label above a line edit and derives the object names from one: "Port" gives PortBox,
 * PortLabel and Port.
 */
#include "app/LabeledEdit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tv {

LabeledEdit::LabeledEdit(const QString& name, const QString& label, QWidget* parent) : QWidget(parent)
{
    setObjectName(name + QStringLiteral("Box"));
    label_ = new QLabel(label, this);
    label_->setObjectName(name + QStringLiteral("Label"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(name);
    // The buddy makes a mnemonic in the label focus the edit.
    label_->setBuddy(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addWidget(edit_);
}

}  // namespace tv
