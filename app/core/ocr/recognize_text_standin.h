// Stand-in for the editing session's recognizeText until the session offers
// it: requires edit rights, then recognises the pages one after another in
// the given order, asking the stop test before each, reporting the number of
// pages handled after each, and marking the session changed for a page with
// words. Answers the total number of words added, also when stopped early.
#pragma once

#include <QFuture>
#include <QList>
#include <functional>

namespace folvane::app {

class EditSession;

using PageRecognizer = std::function<QFuture<int>(int page)>;

QFuture<int> recognizeTextStandin(EditSession* session, const QList<int>& pages, PageRecognizer recognizer,
                                  std::function<bool()> stopRequested, std::function<void(int)> progress);

}  // namespace folvane::app
