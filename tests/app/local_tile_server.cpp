/*
 * Serves tiles over plain HTTP from a QTcpServer bound to localhost. accept takes every pending
 * connection, counts it, and wires readyRead to serve and disconnected to cleanup. serve buffers
 * bytes per socket in pending_, answers each complete request head in turn, and records paths and
 * user agents. urlTemplate holds a real port only after start; stop closes the listener and aborts
 * the open sockets.
 */
#include "local_tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTcpSocket>

namespace corvane::app::test {

LocalTileServer::LocalTileServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &LocalTileServer::accept);
}

LocalTileServer::~LocalTileServer() {
    // The sockets die with the listening server, after this object's members.
    for (QTcpSocket* socket : pending_.keys()) {
        // pending_ is destroyed before server_ and its child sockets. Cutting the sockets'
        // connections keeps their disconnected handlers from touching pending_ afterwards.
        socket->disconnect(this);
    }
}

bool LocalTileServer::start() {
    // Once started, the same port again: a second start of the application must find it.
    if (!server_.listen(QHostAddress::LocalHost, port_)) {
        return false;
    }
    port_ = server_.serverPort();
    return true;
}

void LocalTileServer::stop() {
    server_.close();
    // keys() is a copy, so the loop survives the removals that disconnected handlers make in
    // pending_.
    for (QTcpSocket* socket : pending_.keys()) {
        socket->abort();
    }
}

QString LocalTileServer::urlTemplate() const {
    return QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(port_);
}

// Example: zoom 1, x 2, y 3 gives (94 + 303 + 13) % 360 = 50, so hue 50 at saturation 60 and value
// 230.
QColor LocalTileServer::colourOf(int zoom, int x, int y) {
    return QColor::fromHsv((x * 47 + y * 101 + zoom * 13) % 360, 60, 230);
}

void LocalTileServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++openConnections_;
        // A high-water mark: it rises with openConnections_ and never falls.
        mostConnections = std::max(mostConnections, openConnections_);
        pending_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --openConnections_;
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalTileServer::serve(QTcpSocket* socket) {
    // operator[] returns the buffer that accept inserted for this socket.
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    // Keep-alive: several requests may come one after the other on one connection.
    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        // For "GET /1/2/3.png HTTP/1.1", trimmed drops the trailing \r and element 1 is the path.
        // A missing element gives an empty path, which gets a 404.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QString path = QString::fromLatin1(requestLine.value(1));
        for (const QByteArray& line : lines) {
            // The header name is matched case-insensitively; mid(11) skips the eleven characters
            // of "user-agent:".
            if (line.toLower().startsWith("user-agent:")) {
                userAgents << line.mid(11).trimmed();
            }
        }
        requestedPaths << path;
        // Only three all-digit parts match. Anything else, including a query string, gets a 404.
        static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
        const QRegularExpressionMatch match = tilePath.match(path);
        QByteArray response;
        if (match.hasMatch()) {
            QImage tile(256, 256, QImage::Format_RGB32);
            tile.fill(colourOf(match.captured(1).toInt(), match.captured(2).toInt(),
                               match.captured(3).toInt()));
            QByteArray png;
            QBuffer device(&png);
            device.open(QIODevice::WriteOnly);
            tile.save(&device, "PNG");
            // Content-Length is that of the encoded PNG, so a keep-alive client knows where the
            // body ends. cacheControl is read per request, so a test may change it between
            // requests.
            response =
                "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: " + cacheControl +
                "\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\n\r\n" + png;
        } else {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        }
        socket->write(response);
    }
}

}  // namespace corvane::app::test
