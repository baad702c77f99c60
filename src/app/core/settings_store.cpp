/*
 * Keeps per-user settings as one JSON object whose members are key paths, each holding an object
 * of named values. Every operation re-reads the whole file through readKeys, so the only state
 * kept between calls is the file path and the current key set by openKey, which value reads and
 * writes need. Writes change the parsed object and hand it to saveKeys, which creates the folder,
 * replaces the file through replaceFileContents and turns FileWriteError into false. Names are
 * resolved to their stored spelling with storedName, so a write reuses the existing spelling
 * instead of adding a second member.
 */
#include "settings_store.h"

#include "fileio/safe_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <string_view>

namespace corvane::app {

namespace {

// "\Software\Corvane", "Software\Corvane\" and "Software\Corvane" name one key.
QString normalisedKeyPath(const QString& keyPath) {
    // Repeated separators are stripped as well, so "\\\\Software\\Corvane\\" becomes
    // "Software\Corvane", and a path of only backslashes becomes empty; inner separators are left
    // as they are.
    QString path = keyPath;
    while (path.startsWith(u'\\')) {
        path.remove(0, 1);
    }
    while (path.endsWith(u'\\')) {
        path.chop(1);
    }
    return path;
}

// The stored spelling of name among the object's names, compared without regard to case.
std::optional<QString> storedName(const QJsonObject& object, const QString& name) {
    // Linear scan of every member: the first match in the object's iteration order is returned, so
    // of two stored spellings differing only in case, only one is ever reached.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            return it.key();
        }
    }
    return std::nullopt;
}

// A key exists when it is stored itself or some stored key lies below it.
bool holdsKey(const QJsonObject& keys, const QString& path) {
    // The empty path counts as the root and always exists, even in an empty file.
    if (path.isEmpty() || storedName(keys, path)) {
        return true;
    }
    // The separator is appended so that a stored "Software\Corvane" does not make "Software\Corv"
    // exist.
    const QString prefix = path + u'\\';
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it.key().startsWith(prefix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

std::optional<qint32> asInt32(const QJsonValue& value) {
    // Only JSON numbers qualify; a string "5" or a boolean is rejected rather than converted.
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // Fractions and out-of-range numbers are rejected: 2.5 and 3e9 give none, while 7.0 gives 7.
    if (number != std::floor(number) || number < std::numeric_limits<qint32>::min() ||
        number > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(number);
}

}  // namespace

SettingsStore::SettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

QString SettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvane/settings.json");
}

std::optional<QJsonObject> SettingsStore::readKeys() const {
    QFile file(filePath_);
    // A missing file is an empty store, so a first run sees no keys rather than a failure.
    if (!file.exists()) {
        return QJsonObject();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A valid document whose top level is an array counts as damaged too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

bool SettingsStore::saveKeys(const QJsonObject& keys) const {
    // mkpath succeeds on a folder that already exists; only a failure to create it stops the save.
    if (!QDir().mkpath(QFileInfo(filePath_).absolutePath())) {
        return false;
    }
    const QByteArray bytes = QJsonDocument(keys).toJson(QJsonDocument::Indented);
    try {
        replaceFileContents(filePath_.toStdString(), std::string_view(bytes.data(), bytes.size()));
        return true;
    } catch (const FileWriteError&) {
        return false;
    }
}

bool SettingsStore::keyExists(const QString& keyPath) const {
    const std::optional<QJsonObject> keys = readKeys();
    // An unreadable or damaged file makes every key missing.
    return keys && holdsKey(*keys, normalisedKeyPath(keyPath));
}

bool SettingsStore::openKey(const QString& keyPath, bool createIfMissing) {
    const QString path = normalisedKeyPath(keyPath);
    if (!keyExists(path)) {
        if (!createIfMissing) {
            return false;
        }
        try {
            createKey(path);
        } catch (const SettingsError&) {
            return false;
        }
    }
    // The normalised spelling is kept, so later lookups do not depend on the backslashes the
    // caller gave.
    currentKey_ = path;
    return true;
}

void SettingsStore::createKey(const QString& keyPath) {
    const QString path = normalisedKeyPath(keyPath);
    std::optional<QJsonObject> keys = readKeys();
    if (!keys) {
        throw SettingsError(QStringLiteral("Failed to create key %1").arg(keyPath));
    }
    // A key stored under any spelling returns early, so the insert below never wipes its values; a
    // key that exists only as a parent of stored keys gets its own member.
    if (holdsKey(*keys, path) && storedName(*keys, path)) {
        return;
    }
    keys->insert(path, QJsonObject());
    if (!saveKeys(*keys)) {
        throw SettingsError(QStringLiteral("Failed to create key %1").arg(keyPath));
    }
}

void SettingsStore::closeKey() {
    currentKey_.reset();
}

std::optional<QJsonValue> SettingsStore::currentValue(const QString& name) const {
    // Without an open key every value reads as missing.
    if (!currentKey_) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> keys = readKeys();
    if (!keys) {
        return std::nullopt;
    }
    const std::optional<QString> key = storedName(*keys, *currentKey_);
    if (!key) {
        return std::nullopt;
    }
    // toObject gives an empty object when the member is not an object, so values under a malformed
    // key read as missing.
    const QJsonObject values = keys->value(*key).toObject();
    const std::optional<QString> stored = storedName(values, name);
    if (!stored) {
        return std::nullopt;
    }
    return values.value(*stored);
}

bool SettingsStore::valueExists(const QString& name) const {
    return currentValue(name).has_value();
}

qint32 SettingsStore::readInteger(const QString& name) const {
    const std::optional<QJsonValue> value = currentValue(name);
    if (!value) {
        throw SettingsError(QStringLiteral("Failed to get data for '%1'").arg(name));
    }
    const std::optional<qint32> number = asInt32(*value);
    if (!number) {
        throw SettingsError(QStringLiteral("Invalid data type for '%1'").arg(name));
    }
    return *number;
}

QString SettingsStore::readString(const QString& name) const {
    const std::optional<QJsonValue> value = currentValue(name);
    // A JSON null is treated like a missing value and yields the empty text.
    if (!value || value->isNull()) {
        return {};
    }
    if (!value->isString()) {
        throw SettingsError(QStringLiteral("Invalid data type for '%1'").arg(name));
    }
    return value->toString();
}

void SettingsStore::writeValue(const QString& name, const QJsonValue& value) {
    // Built before any work so that every failure path throws the same message.
    const SettingsError failure(QStringLiteral("Failed to set data for '%1'").arg(name));
    std::optional<QJsonObject> keys = readKeys();
    if (!currentKey_ || !keys) {
        throw failure;
    }
    // When the current key has gone from the file, for example removed by another copy of the
    // program, the write recreates it under the current key's spelling.
    const QString key = storedName(*keys, *currentKey_).value_or(*currentKey_);
    QJsonObject values = keys->value(key).toObject();
    // Writing "measureunit" over a stored "MesureUnit" replaces that member instead of adding a
    // duplicate.
    values.insert(storedName(values, name).value_or(name), value);
    keys->insert(key, values);
    if (!saveKeys(*keys)) {
        throw failure;
    }
}

void SettingsStore::writeInteger(const QString& name, qint32 value) {
    // Stored as a JSON number; every 32-bit integer is exact in a double, so asInt32 reads back
    // the same value.
    writeValue(name, QJsonValue(value));
}

void SettingsStore::writeString(const QString& name, const QString& text) {
    writeValue(name, QJsonValue(text));
}

}  // namespace corvane::app
