#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

namespace corvane::app {

// A settings store operation that failed; what() is the message users see.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The per-user settings: keys named by backslash paths ("\Software\Corvane") holding values that
// are 32-bit integers or strings, kept in one JSON file. Key paths and value names are matched
// without regard to case, as the settings of the original platform were. Every write re-reads the
// file, changes the one value and replaces the file atomically, so a crash never leaves it
// half-written and values written by another copy of the program survive. A damaged file is
// never overwritten: reads find nothing and writes fail.
class SettingsStore {
public:
    explicit SettingsStore(QString filePath);

    // corvane/settings.json in the user's configuration folder (XDG_CONFIG_HOME or ~/.config).
    static QString defaultFilePath();
    const QString& filePath() const { return filePath_; }

    bool keyExists(const QString& keyPath) const;
    // Makes the key current; false (current key unchanged) when it is missing and may not or
    // cannot be created.
    bool openKey(const QString& keyPath, bool createIfMissing);
    // Throws SettingsError "Failed to create key %s".
    void createKey(const QString& keyPath);
    void closeKey();
    const std::optional<QString>& currentKey() const { return currentKey_; }

    bool valueExists(const QString& name) const;
    // Throws "Invalid data type for '%s'" unless the value is a 32-bit integer, "Failed to get
    // data for '%s'" when it cannot be read.
    qint32 readInteger(const QString& name) const;
    // The empty text when the value is missing; throws "Invalid data type for '%s'" unless the
    // value is a string.
    QString readString(const QString& name) const;
    // Throws "Failed to set data for '%s'".
    void writeInteger(const QString& name, qint32 value);
    void writeString(const QString& name, const QString& text);

private:
    // The file's keys; an empty object for a missing file, none for a damaged or unreadable one.
    std::optional<QJsonObject> readKeys() const;
    bool saveKeys(const QJsonObject& keys) const;
    std::optional<QJsonValue> currentValue(const QString& name) const;
    void writeValue(const QString& name, const QJsonValue& value);

    QString filePath_;
    std::optional<QString> currentKey_;
};

}  // namespace corvane::app
