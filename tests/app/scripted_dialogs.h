#pragma once

#include <QStringList>

#include <deque>

#include "dialog_provider.h"

namespace corvane::app::test {

// Answers the window's dialogs from queues the test fills, and records what was shown. A dialog
// the test did not expect fails loudly instead of blocking.
class ScriptedDialogs : public DialogProvider {
public:
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<FileChoice>> openAnswers;
    std::deque<std::optional<FileChoice>> saveAnswers;
    // "caption: text" of every question and notice, in order.
    QStringList shown;
    // "title|filter" of every open dialog, in order.
    QStringList openRequests;
    // "filter|initial name" of every save dialog, in order.
    QStringList saveRequests;
    // Files handed to the desktop's handler, in order; nothing is really opened.
    QStringList openedDocuments;

    bool confirm(QWidget*, const QString& text, const QString& caption, Icon) override {
        shown << caption + QStringLiteral(": ") + text;
        if (confirmAnswers.empty()) {
            qFatal("unexpected question: %s", qPrintable(text));
        }
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }

    void notify(QWidget*, const QString& text, const QString& caption, Icon) override {
        shown << caption + QStringLiteral(": ") + text;
    }

    std::optional<FileChoice> openFile(QWidget*, const QString& title,
                                       const QString& filter) override {
        openRequests << title + QLatin1Char('|') + filter;
        return next(openAnswers, "open");
    }

    std::optional<FileChoice> saveFile(QWidget*, const QString& filter,
                                       const QString& initialName) override {
        saveRequests << filter + QLatin1Char('|') + initialName;
        return next(saveAnswers, "save");
    }

    void openDocument(const QString& path) override { openedDocuments << path; }

private:
    static std::optional<FileChoice> next(std::deque<std::optional<FileChoice>>& answers,
                                          const char* kind) {
        if (answers.empty()) {
            qFatal("unexpected %s dialog", kind);
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace corvane::app::test
