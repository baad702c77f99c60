/*
 * Turns error messages and exceptions into text for error boxes.
 */
#include "error_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace corvane::app {

QString errorBoxText(const QString& message) {
    // Characters compare by code: a final digit or letter gains a stop, while '.', '!', ',' and
    // ')' sort at or before '.' and do not.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

QString exceptionKind(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free releases it. On failure the
    // mangled name is used instead.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    // Namespaces say nothing to the user.
    const qsizetype lastColon = name.lastIndexOf(QLatin1String("::"));
    // Example: "corvane::LogReadError" gives "LogReadError".
    return lastColon >= 0 ? name.mid(lastColon + 2) : name;
}

}  // namespace corvane::app
