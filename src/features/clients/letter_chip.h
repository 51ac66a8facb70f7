#pragma once

// One chip of the client book's letter bar: a rounded label filled with the theme's primary
// colour while its letter is the chosen one. The fill comes and goes over a short animation, so
// the eye follows the highlight from the old letter to the new one.

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QAbstractButton>

namespace clients::detail {

class LetterChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 180;

    explicit LetterChip(const QString &text, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    // Animated while the chip is shown; at once otherwise (the bar as it first appears).
    void setSelected(bool selected);
    // How far the fill has come: 0 plain, 1 fully highlighted.
    double highlight() const { return m_highlight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
    double m_highlight = 0;
    QVariantAnimation m_animation;
};

}  // namespace clients::detail
