#pragma once
// A labelled edit: one QLineEdit carrying the design's name, with a QLabel buddy above it.
#include <QLineEdit>

class QLabel;

namespace tv {

class LabeledEdit : public QWidget {
    Q_OBJECT
public:
    LabeledEdit(const QString& name, const QString& label, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QLabel* label() const { return label_; }

private:
    QLineEdit* edit_;
    QLabel* label_;
};

}  // namespace tv
