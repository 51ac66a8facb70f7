#pragma once

class QWidget;

namespace app {

// Window-width metrics shared by the shell and several screens, with the breakpoints 1220 and
// 1400 logical pixels. A width that is not a number counts as wide.
class DesktopLayout {
public:
    explicit DesktopLayout(double width) : m_width(width) {}

    // The layout for the width of the window that holds `context` (the widget's own width when
    // it is a window or has none yet).
    static DesktopLayout of(const QWidget *context);

    double width() const { return m_width; }
    bool isMedium() const { return !(m_width < 1220) && m_width < 1400; }
    bool isNarrow() const { return m_width < 1220; }

    double panelGap() const { return isNarrow() ? 12 : 16; }
    double innerPanelPadding() const { return isNarrow() ? 10 : 14; }
    double clientsListWidth() const { return isNarrow() ? 290 : isMedium() ? 320 : 360; }
    double shellMargin() const { return isNarrow() ? 12 : 18; }
    double reportsMaxWidth() const { return isNarrow() ? 1280 : 1500; }
    double reportsLeftPaneWidth() const { return isNarrow() ? 300 : isMedium() ? 328 : 360; }
    double settingsSidebarWidth() const { return isNarrow() ? 236 : isMedium() ? 256 : 280; }

private:
    double m_width;
};

}  // namespace app
