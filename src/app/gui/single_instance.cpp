#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <optional>

#include <unistd.h>

namespace corvane::app {

namespace {

// A later start sends one line: "activate", or "open " and the file's path. A file name may hold
// any byte, line ends included, so the path travels in Base64.
constexpr char kActivate[] = "activate";
constexpr char kOpen[] = "open ";
constexpr int kReplyWaitMilliseconds = 1000;
// Far more than any path in Base64; a peer that sends more without a line end is dropped.
constexpr qsizetype kLongestMessage = 64 * 1024;

QByteArray activationMessage(const QString& file) {
    if (file.isEmpty()) {
        return QByteArray(kActivate) + '\n';
    }
    return QByteArray(kOpen) + QFile::encodeName(file).toBase64() + '\n';
}

// What a message line asks for: empty to come forward, a path to open that file as well; none for
// a line that is not one of ours or names a path that is not absolute.
std::optional<QString> fileOfActivation(const QByteArray& line) {
    if (line == kActivate) {
        return QString();
    }
    if (!line.startsWith(kOpen)) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(line.mid(qsizetype(sizeof(kOpen)) - 1),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.contains('\0')) {
        return std::nullopt;
    }
    const QString file = QFile::decodeName(decoded.decoded);
    if (!QDir::isAbsolutePath(file)) {
        return std::nullopt;
    }
    return file;
}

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

bool SingleInstance::becomeFirst(const QString& fileToOpen) {
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    // A lock whose owner no longer runs is stale whatever its age: only a live copy counts.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        listen();
        return true;
    }
    askFirstToActivate(fileToOpen);
    return false;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName());  // a socket left behind by a copy that died
    server_->listen(serverName());
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            // The line may arrive in pieces: it is gathered until its end.
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
                received->append(socket->readAll());
                const qsizetype end = received->indexOf('\n');
                if (end < 0 && received->size() <= kLongestMessage) {
                    return;
                }
                if (end >= 0) {
                    if (const std::optional<QString> file = fileOfActivation(received->left(end))) {
                        emit activationRequested(*file);
                    }
                }
                socket->disconnect(this);
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void SingleInstance::askFirstToActivate(const QString& file) const {
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kReplyWaitMilliseconds)) {
        return;
    }
    socket.write(activationMessage(file));
    socket.waitForBytesWritten(kReplyWaitMilliseconds);
    socket.disconnectFromServer();
}

}  // namespace corvane::app
