// Closing the built program's window as a window manager does: the window
// manager sends WM_DELETE_WINDOW to the window the user sees (the program's
// one mapped top-level window, titled "Folvane"). Sent at several moments
// after the program starts with a PDF (before the viewer's first frame, right
// at it, and a while after), it always ends the program with exit code 0.
//
// The message is sent the way a window manager sends it: from a connection
// that stays open until the X server has taken the request. A sender that
// disconnects right after writing it (a short-lived command-line tool) loses
// the message at times: the X server may drop a closing client's last
// requests unread, and the program never hears of the close.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "support/qt_app.h"
#include "support/signed_invoice.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* raw) {
  return Reply<T>(raw, &std::free);
}

// The test's own connection to the X server, as a window manager holds one.
class XServer {
 public:
  XServer() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!ok()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = atom("WM_PROTOCOLS");
    deleteWindow_ = atom("WM_DELETE_WINDOW");
    pid_ = atom("_NET_WM_PID");
  }
  ~XServer() { xcb_disconnect(connection_); }

  bool ok() const { return connection_ && !xcb_connection_has_error(connection_); }

  struct TopLevel {
    xcb_window_t id;
    QString name;
    int area;
  };

  // The mapped top-level windows of process `pid`.
  std::vector<TopLevel> mappedWindowsOf(qint64 pid) {
    std::vector<TopLevel> found;
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      const xcb_window_t window = children[i];
      auto attributes = reply(
          xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const std::optional<quint32> owner = cardinal(window, pid_);
      if (!owner || *owner != pid) continue;
      auto geometry = reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
      const QByteArray name = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
      found.push_back({window, QString::fromLatin1(name), geometry ? geometry->width * geometry->height : 0});
    }
    return found;
  }

  // Whether `window` says it takes WM_DELETE_WINDOW.
  bool takesDeleteWindow(xcb_window_t window) {
    const QByteArray atoms = property(window, protocols_, XCB_ATOM_ATOM);
    const auto* list = reinterpret_cast<const xcb_atom_t*>(atoms.constData());
    for (qsizetype i = 0; i < atoms.size() / qsizetype(sizeof(xcb_atom_t)); ++i)
      if (list[i] == deleteWindow_) return true;
    return false;
  }

  // Sends WM_DELETE_WINDOW and waits until the server has handled the request.
  bool sendDeleteWindow(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols_;
    message.data.data32[0] = deleteWindow_;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    return reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)) != nullptr;
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto answer = reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
  }
  QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    auto answer = reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr));
    if (!answer || answer->type != type) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(answer.get())),
                      xcb_get_property_value_length(answer.get()));
  }
  std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t name) {
    const QByteArray value = property(window, name, XCB_ATOM_CARDINAL);
    if (value.size() != sizeof(quint32)) return std::nullopt;
    return *reinterpret_cast<const quint32*>(value.constData());
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, deleteWindow_ = XCB_ATOM_NONE, pid_ = XCB_ATOM_NONE;
};

// When the close is sent, counted from the program's start with a PDF.
struct Moment {
  const char* name;
  bool afterViewerFrame;  // else as soon as the window is mapped
  int delayMs;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }

class CloseWindow : public ::testing::TestWithParam<Moment> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (xvfb-run)";
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(x_.ok()) << "no connection to the X server";
    pdfPath_ = home_.filePath(QStringLiteral("brief.pdf"));
    writeTextPdf(pdfPath_, {QStringLiteral("Pagina 1"), QStringLiteral("Pagina 2")});
  }

  // Starts the program with the PDF; false when it did not start.
  bool start(QProcess& program, const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_QPA_PLATFORMTHEME");
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.insert("HOME", folder);
    environment.insert("XDG_DATA_HOME", folder + "/data");
    environment.insert("XDG_CONFIG_HOME", folder + "/config");
    environment.insert("XDG_CACHE_HOME", folder + "/cache");
    environment.insert("FOLVANE_FRAME_REPORT", "1");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(FOLVANE_PROGRAM), {pdfPath_});
    return program.waitForStarted(10000);
  }

  // The program's window as the user sees it; none when the program has no
  // mapped window or more than one.
  std::optional<xcb_window_t> mainWindow(QProcess& program, int ms) {
    std::optional<xcb_window_t> found;
    spinUntil(
        [&] {
          const auto windows = x_.mappedWindowsOf(program.processId());
          if (windows.size() == 1 && windows.front().name == QStringLiteral("Folvane")) found = windows.front().id;
          others_ = windows.size() > 1 ? int(windows.size()) : 0;
          return found.has_value() || others_ > 0 || program.state() == QProcess::NotRunning;
        },
        ms);
    return found;
  }

  // The program, its window closed, ends within `ms` with exit code 0; it
  // is killed when it does not end.
  void expectEndsWithZero(QProcess& program, int ms) {
    const bool ended = spinUntil([&] { return program.state() == QProcess::NotRunning; }, ms);
    if (!ended) {
      program.kill();
      program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program kept running after its window was closed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  }

  QTemporaryDir home_;
  QString pdfPath_;
  XServer x_;
  int others_ = 0;
};

TEST_P(CloseWindow, ClosingTheWindowEndsTheProgramWithZero) {
  const Moment moment = GetParam();
  // A fault that shows one time in ten needs several tries to be seen.
  constexpr int kTries = 5;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    SCOPED_TRACE(testing::Message() << "try " << attempt);
    QTemporaryDir folder(home_.filePath(QStringLiteral("run-XXXXXX")));
    QProcess program;
    ASSERT_TRUE(start(program, folder.path()));
    QByteArray output;
    const auto printed = [&](const QByteArray& line) {
      output += program.readAllStandardOutput();
      return output.contains(line + '\n');
    };

    const std::optional<xcb_window_t> window = mainWindow(program, 60000);
    ASSERT_TRUE(window) << (others_ ? "the program shows more than one window" : "no window of the program")
                        << "\n" << program.readAllStandardError().toStdString();
    ASSERT_TRUE(x_.takesDeleteWindow(*window));
    if (moment.afterViewerFrame) {
      ASSERT_TRUE(spinUntil([&] { return printed("frame viewer"); }, 60000))
          << "the viewer was not drawn\n" << program.readAllStandardError().toStdString();
      QTest::qWait(moment.delayMs);
      // Nothing else of the program has come up meanwhile.
      ASSERT_EQ(mainWindow(program, 1000), window);
    }
    ASSERT_TRUE(x_.sendDeleteWindow(*window));
    expectEndsWithZero(program, 30000);
  }
}

// The user's certificate database on a file system that hangs (a FIFO
// nobody writes in place of cert9.db): the trust check of the signed file's
// signer waits in the database's open for good. Closing the window still
// ends the program, within seconds.
class CloseWindowWhileTheDatabaseHangs : public CloseWindow {};

TEST_F(CloseWindowWhileTheDatabaseHangs, EndsTheProgramWithinSeconds) {
  InvoiceSigners signers(home_.path());
  const QString others = home_.filePath(QStringLiteral("others"));
  pdfPath_ = home_.filePath(QStringLiteral("factuur.pdf"));
  for (const QString& problem :
       {signers.makeInvoice(), InvoiceSigners::makeDatabase(others),
        signers.addOwnCertificate(others, QStringLiteral("jan"), QStringLiteral("CN=Jan Pieterszoon"),
                                  QStringLiteral("u,u,u")),
        signers.sign(others, QStringLiteral("jan"), pdfPath_)}) {
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
  }
  QTemporaryDir folder(home_.filePath(QStringLiteral("run-XXXXXX")));
  const QString database = folder.filePath(QStringLiteral(".pki/nssdb"));
  ASSERT_TRUE(InvoiceSigners::makeDatabase(database).isEmpty());
  const QByteArray cert9 = QFile::encodeName(database + QStringLiteral("/cert9.db"));
  ASSERT_EQ(::unlink(cert9.constData()), 0);
  ASSERT_EQ(::mkfifo(cert9.constData(), 0600), 0);

  QProcess program;
  ASSERT_TRUE(start(program, folder.path()));
  const std::optional<xcb_window_t> window = mainWindow(program, 60000);
  ASSERT_TRUE(window) << program.readAllStandardError().toStdString();
  QByteArray output;
  ASSERT_TRUE(spinUntil(
      [&] {
        output += program.readAllStandardOutput();
        return output.contains("frame viewer\n");
      },
      60000))
      << "the viewer was not drawn\n" << program.readAllStandardError().toStdString();
  // The check began as the file opened; give it time to reach the database.
  QTest::qWait(1000);
  ASSERT_TRUE(x_.sendDeleteWindow(*window));
  expectEndsWithZero(program, 10000);
}

INSTANTIATE_TEST_SUITE_P(Moments, CloseWindow,
                         ::testing::Values(Moment{"AsSoonAsTheWindowShows", false, 0},
                                           Moment{"AtTheViewersFirstFrame", true, 0},
                                           Moment{"HalfASecondAfterTheViewersFirstFrame", true, 500},
                                           Moment{"TwoSecondsAfterTheViewersFirstFrame", true, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace folvane::test
