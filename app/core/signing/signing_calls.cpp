/*
 * Binds each slot to the bridge function that does its work; only `prepare` goes through a lambda,
 * which supplies the bridge call's fifth argument. A slot left unbound would stay empty, and
 * calling an empty std::function throws std::bad_function_call.
 */
#include "core/signing/signing_calls.h"

#include "bridge/api/sign.h"

namespace folvane::app {

SigningCalls SigningCalls::bridge() {
  SigningCalls calls;
  calls.storeAvailable = api::certSystemStoreAvailable;
  calls.listSystem = api::certListSystem;
  calls.chainSystem = api::certChainSystem;
  calls.signSystem = api::certSignSystem;
  calls.importPfx = api::certImportPfx;
  calls.describe = api::certDescribe;
  // Contact information is never given.
  calls.prepare = [](const QByteArray& pdf, const QList<QByteArray>& chain, const std::optional<QString>& reason,
                     const std::optional<QString>& location) {
    return api::pdfSignPrepare(pdf, chain, reason, location, std::nullopt);
  };
  calls.finish = api::pdfSignFinish;
  calls.cancel = api::pdfSignCancel;
  return calls;
}

}  // namespace folvane::app
