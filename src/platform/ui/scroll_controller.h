#pragma once

#include "platform/ui/change_notifier.h"

#include <QtCore/QPointer>

class QVariantAnimation;

namespace platform {

// A scroll position that logic owns and a view binds to: the view attaches, tells the extent
// and the visible length whenever its layout changes, and repaints when the offset moves. Owners
// (controllers) scroll it without knowing the view; Widgets-free so that they stay testable.
class ScrollController : public ChangeNotifier {
    Q_OBJECT
public:
    explicit ScrollController(QObject *parent = nullptr);
    ~ScrollController() override;

    bool hasClients() const { return m_attached; }
    double offset() const { return m_offset; }
    double maxScrollExtent() const { return m_maxExtent; }
    double viewportDimension() const { return m_viewport; }

    // The view's side.
    void attach();
    void detach();
    // The offset is kept inside the new extent.
    void setDimensions(double maxScrollExtent, double viewportDimension);

    // Moves at once (clamped to 0 .. the extent); notifies when the offset changes.
    void jumpTo(double offset);
    // Moves over `durationMs` with an ease-out cubic curve; a later jump or animation replaces it.
    void animateTo(double offset, int durationMs);
    bool isAnimating() const;
    void dispose();

private:
    void stopAnimation();

    bool m_attached = false;
    double m_offset = 0;
    double m_maxExtent = 0;
    double m_viewport = 0;
    QPointer<QVariantAnimation> m_animation;
};

}  // namespace platform
