#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;

namespace corvane::app {

// One running copy per user: the first start holds a lock file and listens on a local socket; a
// later start finds the lock held by a live process, asks the first copy to come forward (and to
// open the file it was started with, if any), and ends. A lock left by a copy that died does not
// count.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // identity: "PREVINST:" followed by the application title.
    explicit SingleInstance(const QString& identity, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. False when another live copy holds it; that copy has then been asked to
    // activate itself and to open fileToOpen, an absolute path, when one is given.
    bool becomeFirst(const QString& fileToOpen = {});

    // The lock file and the socket name, for tests.
    QString lockFilePath() const;
    QString serverName() const;

signals:
    // Another start asked this copy to come forward; file is the absolute path it was started
    // with, empty when none.
    void activationRequested(const QString& file);

private:
    void listen();
    void askFirstToActivate(const QString& file) const;

    QString identity_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace corvane::app
