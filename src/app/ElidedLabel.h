#pragma once
// A one-line label that shows a text too long for it elided in the middle, so both ends of a long
// port path stay readable; the whole text is its tooltip then. text() is always the whole text.
#include <QLabel>

namespace tv {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void SetText(const QString& text);
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};

}  // namespace tv
