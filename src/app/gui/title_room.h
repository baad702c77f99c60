#pragma once

class QWidget;

namespace corvane::app {

// The width a window needs for the window manager to write its title in full beside the window's
// icon and its minimise, maximise and close buttons. A dialog as narrow as a short message or two
// lists otherwise shows its title cut ("Pa...rs").
int titleBarWidth(const QWidget& window);

}  // namespace corvane::app
