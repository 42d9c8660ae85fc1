// The print dialog of the application, offscreen in a window of the
// program's QML module, asked the way the core asks: its labels, a cancel,
// a page range with copies, the file destination, requests that wait their
// turn, and the answers without a dialog or when the application quits.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "core/print/print_dialog_service.h"
#include "folvane/bridge/wire_codec.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::PrintDialogService;
using bridge::PrintDialogAnswer;
using bridge::PrintDialogRequest;

// Walks the visual tree depth first. property("text") is invalid on an item without such a
// property, so plain containers add nothing, and isVisible() also counts hidden ancestors, so text
// in a closed part of the window is left out.
void collectTexts(QQuickItem* item, QStringList& out) {
  const QVariant text = item->property("text");
  if (text.isValid() && !text.toString().isEmpty() && item->isVisible()) out << text.toString();
  for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

// Returns the first match in depth-first order, the item itself before its children, or null. It
// follows childItems(), so it reaches visual items only.
QQuickItem* findIn(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findIn(child, name)) return found;
  }
  return nullptr;
}

// A zero wait polls without blocking. The test runs on the GUI thread, which has to keep handling
// events for the dialog to answer at all. The future must still be valid, so not yet read with
// get().
bool ready(const std::future<PrintDialogAnswer>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(engine_.get());
    component.setData("import QtQuick\nimport Folvane\n"
                      "Window { width: 800; height: 700; visible: true\n  PrintDialog {} }\n",
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The cast gives null when the root object is not a window, which the next check catches. From
    // here window_ owns the whole QML tree.
    window_.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window_, nullptr);
    dialog_ = findDialog();
    ASSERT_NE(dialog_, nullptr);
    // The service the module's dialog talks to: the module holds its own
    // copy of the application's library.
    const int type = qmlTypeId("Folvane", 1, 0, "PrintDialogService");
    // qmlTypeId gives a negative number for an unregistered type. The import in the component
    // above is what registers the module, so this lookup has to come after it.
    ASSERT_GE(type, 0);
    service_ = static_cast<PrintDialogService*>(engine_->singletonInstance<QObject*>(type));
    ASSERT_NE(service_, nullptr);
  }
  // The window goes before the engine, because its QML objects and bindings still use the engine
  // while they are destroyed.
  void TearDown() override {
    window_.reset();
    engine_.reset();
    settle();
  }

  // Searches all QObject descendants of the window rather than its visual items, so the dialog is
  // found even if it is not an item itself.
  QObject* findDialog() {
    for (QObject* o : window_->findChildren<QObject*>()) {
      if (o->objectName() == QLatin1String("printDialog")) return o;
    }
    return nullptr;
  }
  // Both properties are needed: a Qt Quick Controls popup is visible as soon as it starts to open,
  // but opened only once its enter transition has ended.
  bool dialogOpen() const { return dialog_->property("visible").toBool() && dialog_->property("opened").toBool(); }
  QQuickItem* item(const char* name) const { return findIn(window_->contentItem(), QString::fromLatin1(name)); }
  // The property must be one the item declares, since setProperty on another name only adds a
  // dynamic property that the QML never reads. A failed assertion here leaves this helper, not the
  // calling test.
  void set(const char* name, const char* property, const QVariant& value) {
    QQuickItem* it = item(name);
    ASSERT_NE(it, nullptr) << name;
    it->setProperty(property, value);
  }
  void invoke(const char* method) { QMetaObject::invokeMethod(dialog_, method); }
  // The title is fixed to "Rapport", which the folder test relies on when it notes a folder under
  // that name.
  std::future<PrintDialogAnswer> ask(std::uint32_t maxPage, std::vector<std::string> printers = {"kantoor", "thuis"}) {
    return service_->ask(PrintDialogRequest{maxPage, "Rapport", std::move(printers)});
  }
  // Spins the event loop until the answer is there. After a timeout it returns a default answer
  // instead of calling get(), which would block the GUI thread for good. get() empties the future,
  // so call this once per request.
  PrintDialogAnswer answered(std::future<PrintDialogAnswer>& f) {
    EXPECT_TRUE(spinUntil([&] { return ready(f); }));
    return ready(f) ? f.get() : PrintDialogAnswer{};
  }

  // Declared before window_, so that it is destroyed after it. The two raw pointers below own
  // nothing: dialog_ dies with the window and service_ belongs to the engine.
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
  QObject* dialog_ = nullptr;
  PrintDialogService* service_ = nullptr;
};

TEST_F(PrintDialogTest, ShowsItsLabelsAndACancelAnswersCancelled) {
  auto f = ask(12);
  ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  QStringList texts;
  collectTexts(window_->contentItem(), texts);
  // The list comparison is on whole strings, so a label with an extra colon or space would not
  // match.
  for (const char* label : {"Printen", "Printer", "Naar PDF-bestand", "Alle pagina's", "Pagina's", "van", "tot",
                            "Exemplaren", "Sorteren", "Annuleren"}) {
    EXPECT_TRUE(texts.contains(QString::fromUtf8(label))) << label << " in " << texts.join('|').toStdString();
  }
  EXPECT_EQ(dialog_->property("title").toString(), "Printen");
  // For a document of 12 pages the range may run up to 12 and its end starts there. The first
  // printer of the request is preselected.
  EXPECT_EQ(item("fromBox")->property("to").toInt(), 12);
  EXPECT_EQ(item("toBox")->property("value").toInt(), 12);
  EXPECT_EQ(item("printerBox")->property("currentText").toString(), "kantoor");

  QMetaObject::invokeMethod(dialog_, "close");
  const PrintDialogAnswer a = answered(f);
  // Outcomes as these tests use them: 0 is cancelled, 1 is a failure with a code, 2 is print.
  EXPECT_EQ(a.outcome, 0u);
}

// Printer names come from the printing system: the open list shows each as
// the characters it holds, never as markup (bold, an image).
TEST_F(PrintDialogTest, PrinterNamesInTheOpenListArePlainText) {
  const std::vector<std::string> names = {"<b>Vet<b>", "<img src='http://127.0.0.1:9/x.png'>", "kantoor"};
  auto f = ask(3, names);
  ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  QObject* list = item("printerBox")->property("popup").value<QObject*>();
  ASSERT_NE(list, nullptr);
  QMetaObject::invokeMethod(list, "open");
  // The names are looked for only once the list is fully open, as its entries may not exist or be
  // visible before that.
  ASSERT_TRUE(spinUntil([&] { return list->property("opened").toBool(); }));
  for (const std::string& name : names) {
    QList<QQuickItem*> shownBy;
    // A std::function, because the lambda calls itself by name.
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (at->isVisible() && at->metaObject()->indexOfProperty("textFormat") >= 0 &&
          at->property("text").toString() == QString::fromStdString(name)) {
        shownBy << at;
      }
      for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(window_->contentItem());
    // Without this check a name that nothing shows would pass, as the loop below would have
    // nothing to test.
    ASSERT_FALSE(shownBy.isEmpty()) << name;
    // 0 is Qt::PlainText, the value behind Text.PlainText.
    for (QQuickItem* o : shownBy) EXPECT_EQ(o->property("textFormat").toInt(), 0) << name << " in " << o->metaObject()->className();
  }
  QMetaObject::invokeMethod(list, "close");
  QMetaObject::invokeMethod(dialog_, "close");
  EXPECT_EQ(answered(f).outcome, 0u);
}

// Index 1 of the default printers {"kantoor", "thuis"} must come back as the target "thuis", and
// pages 3 to 5 of 12 as from 3 and to 5.
TEST_F(PrintDialogTest, ARangeWithCopiesOnAPrinter) {
  auto f = ask(12);
  ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  set("printerBox", "currentIndex", 1);
  set("pageRange", "checked", true);
  set("fromBox", "value", 3);
  set("toBox", "value", 5);
  set("copiesBox", "value", 2);
  set("collate", "checked", false);
  invoke("answer");
  const PrintDialogAnswer a = answered(f);
  EXPECT_EQ(a.outcome, 2u);
  EXPECT_FALSE(a.toFile);
  EXPECT_EQ(a.target, "thuis");
  EXPECT_TRUE(a.pageNums);
  EXPECT_EQ(a.from, 3u);
  EXPECT_EQ(a.to, 5u);
  EXPECT_EQ(a.copies, 2u);
  EXPECT_FALSE(a.collate);
}

TEST_F(PrintDialogTest, TheFileDestinationNeedsAChosenFile) {
  // No printers: the file is the only destination.
  auto f = ask(3, {});
  ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  EXPECT_TRUE(item("toFile")->property("checked").toBool());
  EXPECT_FALSE(item("printButton")->property("enabled").toBool());
  // Answering without a path must leave the request open, so the same future can still be answered
  // further down.
  invoke("answer");
  settle();
  EXPECT_FALSE(ready(f)) << "no file chosen yet";
  dialog_->setProperty("filePath", QStringLiteral("/tmp/afdruk.pdf"));
  EXPECT_TRUE(item("printButton")->property("enabled").toBool());
  EXPECT_EQ(item("filePathLabel")->property("text").toString(), "/tmp/afdruk.pdf");
  invoke("answer");
  const PrintDialogAnswer a = answered(f);
  EXPECT_EQ(a.outcome, 2u);
  EXPECT_TRUE(a.toFile);
  EXPECT_EQ(a.target, "/tmp/afdruk.pdf");
  EXPECT_FALSE(a.pageNums);
  EXPECT_EQ(a.copies, 1u);
}

// The upper limit of toBox tells which request is on show: 4 for the first, 9 for the second.
TEST_F(PrintDialogTest, RequestsOfTwoViewersWaitTheirTurn) {
  auto first = ask(4);
  auto second = ask(9);
  ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  EXPECT_EQ(item("toBox")->property("to").toInt(), 4);
  invoke("answer");
  EXPECT_EQ(answered(first).outcome, 2u);
  // An open dialog alone proves nothing here, since it may still be the one of the first request.
  // The limit of 9 shows that the second has its turn.
  ASSERT_TRUE(spinUntil([&] { return dialogOpen() && item("toBox")->property("to").toInt() == 9; }));
  EXPECT_FALSE(ready(second));
  service_->cancelAll();  // as when the application quits
  EXPECT_TRUE(spinUntil([&] { return !dialog_->property("visible").toBool(); }));
  EXPECT_EQ(answered(second).outcome, 0u);
}

// The file chooser of a request starts in the folder of the document it is
// for, as the viewer noted it under the title it handed the core.
TEST_F(PrintDialogTest, EachRequestKnowsItsDocumentsFolder) {
  service_->noteDocumentFolder(QStringLiteral("Rapport"), QStringLiteral("/srv/stukken"));
  service_->noteDocumentFolder(QStringLiteral("Brief"), QStringLiteral("/home/anna/post"));
  service_->noteDocumentFolder(QStringLiteral("Nieuw"), QString());
  auto first = ask(2);
  auto second = service_->ask(PrintDialogRequest{1, "Brief", {}});
  auto third = service_->ask(PrintDialogRequest{1, "Nieuw", {}});
  ASSERT_TRUE(spinUntil([&] { return dialogOpen(); }));
  EXPECT_EQ(service_->documentFolder(), QUrl::fromLocalFile(QStringLiteral("/srv/stukken")));
  invoke("answer");
  EXPECT_EQ(answered(first).outcome, 2u);
  ASSERT_TRUE(spinUntil([&] { return dialogOpen() && service_->title() == QStringLiteral("Brief"); }));
  EXPECT_EQ(service_->documentFolder(), QUrl::fromLocalFile(QStringLiteral("/home/anna/post")));
  // Cancels only the request on show, so the third one moves up. cancelAll() further down ends
  // whatever is left.
  service_->answerCancel();
  EXPECT_EQ(answered(second).outcome, 0u);
  ASSERT_TRUE(spinUntil([&] { return service_->title() == QStringLiteral("Nieuw"); }));
  EXPECT_TRUE(service_->documentFolder().isEmpty()) << "a document without a file has no folder";
  service_->cancelAll();
  EXPECT_EQ(answered(third).outcome, 0u);
}

// The runtime entry on a core worker: it waits for the GUI thread's answer
// and hands it back in memory of the core's allocator.
TEST(PrintDialogEntry, WaitsOnItsWorkerAndAnswersInCoreMemory) {
  PrintDialogService& service = PrintDialogService::instance();
  // The answer is allocated with malloc here, which is why the test releases it with std::free.
  service.setAllocator([](std::int32_t n) { return static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(n))); });
  QObject dialog;
  // A bare QObject is enough to count as a dialog. With none attached a request is answered with a
  // failure, as the last test shows.
  service.attachDialog(&dialog);
  const bridge::Bytes req = bridge::encode(PrintDialogRequest{2, "Rapport", {"kantoor"}});
  std::uint8_t* ans = nullptr;
  std::int32_t ansLen = 0;
  bool ok = false;
  std::atomic<bool> done{false};
  // The call blocks until there is an answer, so it needs a thread of its own while this one spins
  // the event loop and answers. The worker writes to locals by reference and must be joined before
  // they go out of scope.
  std::thread worker([&] {
    ok = PrintDialogService::answerFromCore(req.data(), static_cast<std::int32_t>(req.size()), &ans, &ansLen);
    done = true;
  });
  const bool asked = spinUntil([&] { return service.asking(); });
  // EXPECT and not ASSERT: returning before join() would destroy a running std::thread, which ends
  // the process.
  EXPECT_TRUE(asked);
  EXPECT_EQ(service.title(), "Rapport");
  EXPECT_EQ(service.printers(), QStringList{"kantoor"});
  EXPECT_FALSE(done.load()) << "the worker waits for the answer";
  service.answerPrint(false, QStringLiteral("kantoor"), true, 1, 2, 3, true);
  EXPECT_TRUE(spinUntil([&] { return done.load(); }));
  // If the answer did not get through, this releases the worker so that join() cannot hang.
  if (!done) service.cancelAll();
  worker.join();
  ASSERT_TRUE(ok);
  const auto a = bridge::decode<PrintDialogAnswer>(ans, static_cast<std::size_t>(ansLen));
  std::free(ans);
  EXPECT_EQ(a.outcome, 2u);
  EXPECT_EQ(a.target, "kantoor");
  EXPECT_EQ(a.copies, 3u);
  // An unreadable request is refused at once.
  const std::uint8_t junk[] = {1, 2};
  // Runs on the test's own thread, which works only because the two bytes are refused without
  // waiting for an answer.
  EXPECT_FALSE(PrintDialogService::answerFromCore(junk, 2, &ans, &ansLen));
}

// Destroying the window takes the dialog with it, while the engine keeps the service alive.
// dialog_ dangles from then on, so only ask() and answered() are used, which do not touch it.
TEST_F(PrintDialogTest, WithoutADialogTheAnswerIsFailureThree) {
  window_.reset();
  settle();
  auto f = ask(2);
  const PrintDialogAnswer a = answered(f);
  EXPECT_EQ(a.outcome, 1u);
  EXPECT_EQ(a.code, 3u);
}

}  // namespace
}  // namespace folvane::test
