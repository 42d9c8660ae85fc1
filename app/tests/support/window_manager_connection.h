// The test's own connection to the X server, as a window manager holds one:
// it finds a program's mapped top-level windows and sends them the window
// manager's close request (WM_DELETE_WINDOW), waiting until the X server has
// taken it. A sender that disconnects right after writing the message (a
// short-lived command-line tool) loses it at times: the X server may drop a
// closing client's last requests unread, and the program never hears of it.
// When a window manager runs, the program's windows are the clients it lists
// (it has put them in frames of its own), and a close may be asked of the
// window manager itself (_NET_CLOSE_WINDOW), as pagers and taskbars do.
#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace folvane::test {

class WindowManagerConnection {
 public:
  WindowManagerConnection() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!ok()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = atom("WM_PROTOCOLS");
    deleteWindow_ = atom("WM_DELETE_WINDOW");
    pid_ = atom("_NET_WM_PID");
    clientList_ = atom("_NET_CLIENT_LIST");
    closeWindow_ = atom("_NET_CLOSE_WINDOW");
    supportingCheck_ = atom("_NET_SUPPORTING_WM_CHECK");
  }
  ~WindowManagerConnection() { xcb_disconnect(connection_); }
  WindowManagerConnection(const WindowManagerConnection&) = delete;
  WindowManagerConnection& operator=(const WindowManagerConnection&) = delete;

  bool ok() const { return connection_ && !xcb_connection_has_error(connection_); }

  struct TopLevel {
    xcb_window_t id;
    QString name;
    int area;
  };

  // Whether a window manager runs on the display (it names its check window).
  bool windowManagerRuns() { return property(root_, supportingCheck_, XCB_ATOM_WINDOW).size() == sizeof(xcb_window_t); }

  // The mapped top-level windows of process `pid`: the root's children, or
  // the window manager's clients when one runs.
  std::vector<TopLevel> mappedWindowsOf(qint64 pid) {
    std::vector<TopLevel> found;
    for (const xcb_window_t window : topLevels()) {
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

  // Asks the window manager to close `window` (_NET_CLOSE_WINDOW, as a
  // taskbar does); it sends the window its WM_DELETE_WINDOW. Waits until the
  // server has handled the request.
  bool askWindowManagerToClose(xcb_window_t window) {
    // 2: from a pager or taskbar, which the user drives.
    return sendMessage(root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                       closeWindow_, {XCB_CURRENT_TIME, 2});
  }

  // Sends WM_DELETE_WINDOW and waits until the server has handled the request.
  bool sendDeleteWindow(xcb_window_t window) {
    return sendMessage(window, XCB_EVENT_MASK_NO_EVENT, window, protocols_, {deleteWindow_, XCB_CURRENT_TIME});
  }

 private:
  // Sends a client message about `window` to `to` and waits until the
  // server has handled the request.
  bool sendMessage(xcb_window_t to, uint32_t mask, xcb_window_t window, xcb_atom_t type,
                   std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection_, 0, to, mask, reinterpret_cast<const char*>(&message));
    return reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)) != nullptr;
  }

  std::vector<xcb_window_t> topLevels() {
    if (windowManagerRuns()) {
      const QByteArray clients = property(root_, clientList_, XCB_ATOM_WINDOW);
      const auto* list = reinterpret_cast<const xcb_window_t*>(clients.constData());
      return {list, list + clients.size() / qsizetype(sizeof(xcb_window_t))};
    }
    auto tree = reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
  }

  template <typename T>
  using Reply = std::unique_ptr<T, decltype(&std::free)>;

  template <typename T>
  static Reply<T> reply(T* raw) {
    return Reply<T>(raw, &std::free);
  }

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
  xcb_atom_t clientList_ = XCB_ATOM_NONE, closeWindow_ = XCB_ATOM_NONE, supportingCheck_ = XCB_ATOM_NONE;
};

}  // namespace folvane::test
