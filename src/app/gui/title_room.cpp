#include "title_room.h"

#include <QFontMetrics>
#include <QWidget>

namespace corvane::app {

namespace {
// The icon and three buttons of a usual title bar, with their gaps.
constexpr int kTitleBarButtons = 110;
}  // namespace

int titleBarWidth(const QWidget& window) {
    // Title bars mostly write in a bold face of the desktop's font.
    QFont title = window.font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + kTitleBarButtons;
}

}  // namespace corvane::app
