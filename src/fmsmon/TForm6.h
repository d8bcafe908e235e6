#pragma once
// "T3 Thresholds": the device's 22 T3 threshold values, read by the RS232 Output page and written
// back with SET.
#include <QWidget>
#include <array>

#include "fmsmon/StoredData.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace tv {

struct ProgramContext;

class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6();

    // THRESHOLD_RPM1, then StaticText1 … StaticText21.
    std::array<QLabel*, T3FieldCount> Caption{};
    std::array<QLineEdit*, T3FieldCount> Edit{};  // Edit1 … Edit22
    QPushButton* Button1;  // SET
    QPushButton* CANCEL;
    QScrollArea* Fields;

    void Attach(ProgramContext& context);
    // Fills the fields, holds the main window disabled and shows the dialog (not modal).
    void ShowThresholds(const T3Values& values);
    T3Values Values() const;

    void Button1Click();
    void CANCELClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormClose();
    void FitToScreen();
    void EditingDone(int index);

    ProgramContext* context_ = nullptr;
    bool holdingMainWindow_ = false;
};

}  // namespace tv
