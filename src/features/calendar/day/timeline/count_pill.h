#pragma once

// An outlined, fully rounded pill with a short text in small type.

#include <QtWidgets/QLabel>

namespace calendar::detail {

class CountPill : public QLabel {
    Q_OBJECT
public:
    explicit CountPill(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace calendar::detail
