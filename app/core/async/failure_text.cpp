#include "core/async/failure_text.h"

#include "bridge/bridge_error.h"
#include "core/async/user_error.h"

namespace folvane::app {

QString failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const BridgeError& e) {
    return e.text();
  } catch (const UserError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("onbekende fout");
}

}  // namespace folvane::app
