// A document search over fake pages: each page's hits are set by the test,
// page searches wait until the test answers them, and the debounce timer
// fires only when the test says so.
#pragma once

#include <QPromise>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "core/document_search/document_search.h"
#include "support/qt_app.h"

namespace folvane::app::test {

struct FakeTimer : SearchTimer {
  int startedMs = -1;
  int starts = 0;
  std::function<void()> shot;
  void start(int ms, std::function<void()> s) override {
    startedMs = ms;
    ++starts;
    shot = std::move(s);
  }
  void cancel() override { shot = nullptr; }
  bool pending() const { return static_cast<bool>(shot); }
  void fire() {
    auto s = std::move(shot);
    shot = nullptr;
    if (s) s();
  }
};

// A hit on `page` at x with one or more rectangles (each 0.1 × 0.02).
inline SearchMatch hitOn(int page, double x = 0.1, int lines = 1) {
  SearchMatch m;
  m.page = page;
  for (int i = 0; i < lines; ++i) m.rects.append(QRectF(x, 0.1 + 0.03 * i, 0.1, 0.02));
  m.before = QStringLiteral("voor ");
  m.match = QStringLiteral("Jansen");
  m.after = QStringLiteral(" na");
  return m;
}

struct FakePages {
  std::map<int, QList<SearchMatch>> hits;  // page -> hits
  std::set<int> failing;
  struct Call {
    int page;
    QString query;
    bool wholeWord;
    std::shared_ptr<QPromise<QList<SearchMatch>>> promise;
  };
  std::vector<Call> calls;
  int answered = 0;

  DocumentSearch::SearchPage searchPage() {
    return [this](int page, const QString& query, bool whole) {
      auto promise = std::make_shared<QPromise<QList<SearchMatch>>>();
      promise->start();
      calls.push_back({page, query, whole, promise});
      return promise->future();
    };
  }
  int inFlight() const { return static_cast<int>(calls.size()) - answered; }
  // Answers the oldest open page search and lets the search go on.
  void answerOne() {
    Call& c = calls.at(static_cast<size_t>(answered++));
    if (failing.count(c.page)) {
      c.promise->setException(std::make_exception_ptr(std::runtime_error("kapot")));
    } else {
      c.promise->addResult(hits.count(c.page) ? hits[c.page] : QList<SearchMatch>{});
    }
    c.promise->finish();
    folvane::test::settle();
  }
  void answerAll() {
    while (inFlight() > 0) answerOne();
  }
};

}  // namespace folvane::app::test
