#pragma once
// The status bar's clock. Its text keeps the padding of the status bar's design; when the panel is
// too narrow for all of it, the padding gives way first, so the date and the time stay whole.
// text() is always the whole text.
#include <QLabel>

namespace tv {

class ClockLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // The width that shows this text's date and time, frame and indent included.
    int WidthForDateAndTime(const QString& text) const;
    // What the panel shows at its present width.
    QString Shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int Indent() const;
};

}  // namespace tv
