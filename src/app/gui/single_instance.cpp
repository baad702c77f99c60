#include "single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace corvane::app {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr int kReplyWaitMilliseconds = 1000;
}  // namespace

SingleInstance::SingleInstance(const QString& identity, QObject* parent)
    : QObject(parent), identity_(identity) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QString name = identity_;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + name + QStringLiteral("-%1.lock").arg(::getuid());
}

QString SingleInstance::serverName() const {
    QString name = identity_;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name + QStringLiteral("-%1").arg(::getuid());
}

bool SingleInstance::becomeFirst() {
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    // A lock whose owner no longer runs is stale whatever its age: only a live copy counts.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        listen();
        return true;
    }
    askFirstToActivate();
    return false;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName());  // a socket left behind by a copy that died
    server_->listen(serverName());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith("activate")) {
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void SingleInstance::askFirstToActivate() const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kReplyWaitMilliseconds)) {
        return;
    }
    socket.write(kActivate);
    socket.waitForBytesWritten(kReplyWaitMilliseconds);
    socket.disconnectFromServer();
}

}  // namespace corvane::app
