#pragma once

#include <QWidget>

namespace corvane::app {

// The start-up picture: 520 x 320, no border, centred on the screen.
class TSplashForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumShowMilliseconds = 2000;

    TSplashForm();
};

}  // namespace corvane::app
