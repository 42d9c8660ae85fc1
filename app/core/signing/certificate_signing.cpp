/*
 * Gives certificates from the system store, a PFX file and the device's chooser one form: a
 * SigningCertificate with a function for its chain and one for its signature. A PFX file goes to
 * the store calls where there is a store, else to the mobile host; the device's chooser is the
 * host's. sign() uses just those two functions, so it needn't know where the key is. It runs
 * chain, prepare, sign and finish in that order, each started by the handler of the step before,
 * with one shared promise for the outcome.
 */
#include "core/signing/certificate_signing.h"

#include <QCoreApplication>
#include <QPromise>
#include <exception>

#include "core/async/when_finished.h"
#include "core/channel/mobile_certificate_channel.h"

namespace folvane::app {
namespace {

// Runs `next` with the finished future on the GUI thread.
template <typename T, typename Next>
void then(const QFuture<T>& future, Next next) {
  // The application object is the context because a CertificateSigning is a plain value that may
  // be gone before the future finishes.
  whenFinished(future, QCoreApplication::instance(), std::move(next));
}

template <typename T>
void fail(const std::shared_ptr<QPromise<T>>& promise, const std::exception_ptr& failure) {
  promise->setException(failure);
  promise->finish();
}

template <typename T>
void succeed(const std::shared_ptr<QPromise<T>>& promise, T value) {
  promise->addResult(std::move(value));
  promise->finish();
}

// QPromise can't be copied, while the handlers in sign() capture by copy; the shared pointer lets
// them hold the same promise.
template <typename T>
std::shared_ptr<QPromise<T>> startedPromise() {
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  return promise;
}

// A call that may throw before it hands out its future counts as a failed
// future.
template <typename F>
struct FutureValue;
// Takes the value type out of a QFuture, so guarded() can build a failed future of the type its
// call would have returned.
template <typename T>
struct FutureValue<QFuture<T>> {
  using type = T;
};

// Runs the call before returning, which is why callers may pass lambdas that capture by reference.
template <typename Call>
auto guarded(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (...) {
    QPromise<typename FutureValue<decltype(call())>::type> promise;
    promise.start();
    promise.setException(std::current_exception());
    promise.finish();
    return promise.future();
  }
}

// A finished future of one value (QtFuture::makeReadyFuture would make a
// list one result per element).
template <typename T>
QFuture<T> ready(T value) {
  QPromise<T> promise;
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return promise.future();
}

// A certificate described by the core whose chain and key the mobile host
// holds: its sign action gets the signed attributes themselves.
template <typename SignWith>
QFuture<SigningCertificate> describedHostCertificate(const std::shared_ptr<const SigningCalls>& calls,
                                                     const AndroidCertificate& host, SignWith signWith) {
  // The first element is the certificate that gets described, so the host must deliver at least
  // one. The copy lives on in the chain function.
  const QList<QByteArray> chain = host.chain;
  return calls->describe(chain.first()).then([chain, host, signWith](const PdfCertificate& info) {
    return SigningCertificate(
        info, [chain] { return ready(chain); },
        [host, signWith](const PdfSignRequest& request) {
          // This QByteArray constructor copies the bytes, so the host can go on signing after the
          // request is gone.
          return signWith(host.id, QByteArray(reinterpret_cast<const char*>(request.signedAttributes.data()),
                                              static_cast<qsizetype>(request.signedAttributes.size())),
                          request.isEc);
        });
  });
}

}  // namespace

CertificateSigning& CertificateSigning::instance() {
  static CertificateSigning service(SigningCalls::bridge());
  return service;
}

CertificateSigning::CertificateSigning(SigningCalls calls)
    : _calls(std::make_shared<const SigningCalls>(std::move(calls))) {}

// A store check that throws counts as no store: the list is then empty and fromPfx() turns to the
// mobile host.
bool CertificateSigning::_systemStore() const {
  try {
    return _calls->storeAvailable();
  } catch (...) {
    return false;
  }
}

bool CertificateSigning::available() const { return _systemStore(); }

// Wraps a certificate of the user's store (or one imported into it for this
// run): the core fetches its chain and signs the digest with its key.
SigningCertificate CertificateSigning::_windows(const PdfCertificate& info) const {
  // The certificate's functions share ownership of the calls, so they work even after this service
  // object is destroyed.
  const auto calls = _calls;
  const QString id = QString::fromStdString(info.id);
  return SigningCertificate(
      info, [calls, id] { return guarded([&] { return calls->chainSystem(id); }); },
      [calls, id](const PdfSignRequest& request) {
        const QByteArray digest(reinterpret_cast<const char*>(request.toSign.data()),
                                static_cast<qsizetype>(request.toSign.size()));
        return guarded([&] { return calls->signSystem(id, digest, request.isEc); });
      });
}

QFuture<QList<SigningCertificate>> CertificateSigning::systemCertificates() const {
  if (!_systemStore()) return ready(QList<SigningCertificate>{});
  // The continuation may run after this object is gone, so it holds a copy, which costs no more
  // than another reference to the shared calls.
  const CertificateSigning self = *this;
  return guarded([&] { return _calls->listSystem(); }).then([self](const QList<PdfCertificate>& infos) {
    QList<SigningCertificate> certificates;
    certificates.reserve(infos.size());
    for (const PdfCertificate& info : infos) certificates.append(self._windows(info));
    return certificates;
  });
}

QFuture<SigningCertificate> CertificateSigning::fromPfx(const QByteArray& bytes, const QString& password) const {
  if (_systemStore()) {
    const CertificateSigning self = *this;
    return guarded([&] { return _calls->importPfx(bytes, password); }).then([self](const PdfCertificate& info) {
      return self._windows(info);
    });
  }
  const auto calls = _calls;
  // describedHostCertificate() returns a future itself, so then() yields a future within a future;
  // unwrap() makes it one and passes on a failure of either.
  return AndroidBridge::loadPfx(bytes, password)
      .then([calls](const AndroidCertificate& host) {
        return describedHostCertificate(calls, host, AndroidBridge::signWithPfx);
      })
      .unwrap();
}

QFuture<std::optional<SigningCertificate>> CertificateSigning::chooseDeviceCertificate() const {
  const auto calls = _calls;
  return AndroidBridge::chooseCertificate()
      .then([calls](const std::optional<AndroidCertificate>& host) {
        // No certificate chosen is a normal outcome, given as a finished future so that both
        // branches return the same type.
        if (!host) return ready(std::optional<SigningCertificate>{});
        return describedHostCertificate(calls, *host, AndroidBridge::signWithDeviceKey)
            .then([](const SigningCertificate& c) { return std::optional<SigningCertificate>(c); });
      })
      .unwrap();
}

// Returns at once with a future that the last handler, or the first failure, finishes. The
// handlers hold copies of all they use, so the caller's arguments needn't outlive the call.
QFuture<QByteArray> CertificateSigning::sign(const QByteArray& pdf, const SigningCertificate& certificate,
                                             const std::optional<QString>& reason,
                                             const std::optional<QString>& location) const {
  auto promise = startedPromise<QByteArray>();
  QFuture<QByteArray> result = promise->future();
  const auto calls = _calls;

  // Steps 1 and 2 leave no session behind when they fail.
  then(guarded([&] { return certificate.chain(); }), [=](QFuture<QList<QByteArray>> chain) {
    // Without this test result() would throw inside the handler, and the promise would be left
    // without an outcome.
    if (auto failure = failureOf(chain)) return fail(promise, failure);
    then(guarded([&] { return calls->prepare(pdf, chain.result(), reason, location); }),
         [=](QFuture<PdfSignRequest> prepared) {
           if (auto failure = failureOf(prepared)) return fail(promise, failure);
           const PdfSignRequest request = prepared.result();
           // From here on a failure drops the session first, then is passed on as it is.
           auto cancelThenFail = [=](const std::exception_ptr& failure) {
             try {
               // An error from cancel() is swallowed, so the caller learns what went wrong first.
               calls->cancel(request.session);
             } catch (...) {
             }
             fail(promise, failure);
           };
           then(guarded([&] { return certificate.sign(request); }), [=](QFuture<QByteArray> signature) {
             if (auto failure = failureOf(signature)) return cancelThenFail(failure);
             // The session stays open while the certificate signs, as its number ties the
             // signature to the prepared document. A failure in finish() cancels it too.
             then(guarded([&] { return calls->finish(request.session, signature.result()); }),
                  [=](QFuture<QByteArray> signedPdf) {
                    if (auto failure = failureOf(signedPdf)) return cancelThenFail(failure);
                    succeed(promise, signedPdf.result());
                  });
           });
         });
  });
  return result;
}

}  // namespace folvane::app
