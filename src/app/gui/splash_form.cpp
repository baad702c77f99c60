/*
 * Builds the start-up splash: a fixed 520 x 320 frameless window on white, filled by one label
 * holding the splash picture at that size.
 */
#include "splash_form.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane::app {

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(520, 320);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/splash.svg")).pixmap(520, 320));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moves the window so its centre meets the centre of the primary screen's free area;
        // without a primary screen it stays where Qt puts it.
        move(screen->availableGeometry().center() - rect().center());
    }
}

}  // namespace corvane::app
