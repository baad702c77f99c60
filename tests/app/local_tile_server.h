#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace corvane::app::test {

// A tile server of the test's own on 127.0.0.1: answers GET /z/x/y.png with a generated PNG tile
// of one colour (colourOf), and records what it was asked.
class LocalTileServer : public QObject {
    Q_OBJECT

public:
    explicit LocalTileServer(QObject* parent = nullptr);
    ~LocalTileServer() override;

    bool start();
    void stop();
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT/{z}/{x}/{y}.png"
    QString urlTemplate() const;

    // The tile's colour: a different one for every tile, so pixels tell tiles apart.
    static QColor colourOf(int zoom, int x, int y);

    // What the responses say about caching ("max-age=3600", "no-cache"...).
    QByteArray cacheControl = "max-age=3600";
    // Paths asked for, in order ("/12/3343/1785.png").
    QStringList requestedPaths;
    QByteArrayList userAgents;
    // The most connections open at one time.
    int mostConnections = 0;

private:
    void accept();
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    quint16 port_ = 0;
    int openConnections_ = 0;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace corvane::app::test
