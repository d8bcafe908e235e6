#pragma once
// The buttons of the CAN page and its Signals view.
#include <QPushButton>
#include <QString>

namespace tv {

// A button named `name` for the tests and the screenshots, whose click calls `slot` on
// `receiver`.
template <typename Receiver, typename Slot>
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption,
                       Receiver* receiver, Slot slot)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    QObject::connect(button, &QPushButton::clicked, receiver, slot);
    return button;
}

}  // namespace tv
