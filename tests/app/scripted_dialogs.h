#pragma once

#include <QStringList>

#include <deque>
#include <vector>

#include "dialog_provider.h"
#include "mapping_summary.h"

namespace corvane::app::test {

// Answers the window's dialogs from queues the test fills, and records what was shown. A dialog
// the test did not expect fails loudly instead of blocking.
class ScriptedDialogs : public DialogProvider {
public:
    std::deque<bool> confirmAnswers;
    // Whether the user chooses the action of a notice that offers one.
    std::deque<bool> actionAnswers;
    std::deque<std::optional<FileChoice>> openAnswers;
    std::deque<std::optional<FileChoice>> saveAnswers;
    // "caption: text" of every question and notice (a mapping summary's headline stands for its
    // text), in order, and the icon each was shown with.
    QStringList shown;
    std::vector<Icon> icons;
    // Every mapping summary shown, in order.
    std::vector<MappingSummary> summaries;
    // "title|filter" of every open dialog, in order.
    QStringList openRequests;
    // "filter|initial name" of every save dialog, in order.
    QStringList saveRequests;
    // Files handed to the desktop's handler, in order; nothing is really opened.
    QStringList openedDocuments;
    // Whether the desktop has a program for the files handed to it.
    bool documentsOpen = true;
    // Answers to the previews of mapping runs: the check of each photo, or Cancel (none). With
    // none queued, a preview is accepted as it opens: every photo the run would map checked.
    std::deque<std::optional<std::vector<bool>>> previewAnswers;
    // The plan of every preview shown, in order.
    std::vector<std::vector<PhotoMappingResult>> previews;

    bool confirm(QWidget*, const QString& text, const QString& caption, Icon icon) override {
        record(text, caption, icon);
        return next(confirmAnswers, "question");
    }

    void notify(QWidget*, const QString& text, const QString& caption, Icon icon) override {
        record(text, caption, icon);
    }

    bool notifyWithAction(QWidget*, const QString& text, const QString& caption, Icon icon,
                          const QString&) override {
        record(text, caption, icon);
        return next(actionAnswers, "notice with an action");
    }

    void showMappingSummary(QWidget*, const MappingSummary& summary, const QString& caption,
                            Icon icon) override {
        record(summary.headline(), caption, icon);
        summaries.push_back(summary);
    }

    std::optional<std::vector<bool>> choosePhotosToTag(QWidget*,
                                                       const std::vector<PhotoMappingResult>& plan,
                                                       const QString&) override {
        previews.push_back(plan);
        if (!previewAnswers.empty()) {
            return next(previewAnswers, "preview");
        }
        std::vector<bool> asOpened;
        for (const PhotoMappingResult& result : plan) {
            asOpened.push_back(result.outcome == PhotoOutcome::Mapped);
        }
        return asOpened;
    }

    std::optional<FileChoice> openFile(QWidget*, const QString& title,
                                       const QString& filter) override {
        openRequests << title + QLatin1Char('|') + filter;
        return next(openAnswers, "open dialog");
    }

    std::optional<FileChoice> saveFile(QWidget*, const QString& filter,
                                       const QString& initialName) override {
        saveRequests << filter + QLatin1Char('|') + initialName;
        return next(saveAnswers, "save dialog");
    }

    bool openDocument(const QString& path) override {
        openedDocuments << path;
        return documentsOpen;
    }

private:
    void record(const QString& text, const QString& caption, Icon icon) {
        shown << caption + QStringLiteral(": ") + text;
        icons.push_back(icon);
    }

    template <typename Answer>
    static Answer next(std::deque<Answer>& answers, const char* kind) {
        if (answers.empty()) {
            qFatal("unexpected %s", kind);
        }
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace corvane::app::test
