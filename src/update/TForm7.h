#pragma once
// "Firmware Download": the firmware files the maker's server offers.
#include <QWidget>

namespace tv {

class TForm7 : public QWidget {
    Q_OBJECT
public:
    TForm7();
};

}  // namespace tv
