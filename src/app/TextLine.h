#pragma once
// One line of text that changes several times a second (frame counts, a running total). A label
// asks the layouts above it to place everything again for each new text, and the window was
// repainted whole each time; this line keeps its place and repaints only itself. Too long for its
// width, the text ends in "..." and the tool tip shows it whole.
#include <QString>
#include <QWidget>

namespace tv {

class TextLine : public QWidget {
    Q_OBJECT
public:
    explicit TextLine(QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateToolTip();

    QString text_;
};

}  // namespace tv
