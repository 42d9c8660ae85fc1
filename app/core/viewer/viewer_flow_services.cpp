// The services the viewer's flows use in the program.
#include <QFileInfo>

#include "bridge/api/lock.h"
#include "bridge/api/print.h"
#include "core/account/kestrow_auth.h"
#include "core/async/when_finished.h"
#include "core/edit_session/edit_session.h"
#include "core/ocr/ocr_service.h"
#include "core/print/print_dialog_service.h"
#include "core/shell/recent_files.h"
#include "core/signing/certificate_signing.h"
#include "core/fonts/font_service.h"
#include "core/viewer/viewer_flows.h"

namespace folvane::app {

// Leaves refreshSearch empty, since no viewer is known here; the ViewerFlows constructor fills it
// in.
ViewerFlows::Services ViewerFlows::Services::standard() {
  Services s;
  s.writeFile = [](const QString& path, const QByteArray& bytes) { return api::pdfWriteFile(path, bytes); };
  s.print = [](EditSession& session) {
    // Printing to a file starts the chooser in the document's folder.
    if (session.doc()) {
      // A relative folder is made absolute against the working directory; an empty one stays empty
      // instead of being resolved. Both notes go in before printDocument starts.
      PrintDialogService::instance().noteDocumentFolder(
          session.doc()->name(), session.doc()->folder().isEmpty() ? QString() : QFileInfo(session.doc()->folder()).absoluteFilePath());
      PrintDialogService::instance().noteDocumentProtected(session.doc()->name(), session.doc()->isProtected());
    }
    // The session's own future goes back to the caller, so runEnded is a side watch and changes
    // neither the result nor a failure.
    QFuture<std::optional<quint32>> run = session.printDocument();
    // The progress of a confirmed run ends with the run, however it ends.
    whenFinished(run, &PrintDialogService::instance(),
                 [](const QFuture<std::optional<quint32>>&) { PrintDialogService::instance().runEnded(); });
    return run;
  };
  s.printedFile = [] {
    // Reads what the service holds of its last file, so ask after a run has finished and before
    // the next one.
    const PrintDialogService& service = PrintDialogService::instance();
    return PrintedFile{service.lastFileChosen(), service.lastFileTarget()};
  };
  s.canPrint = [] {
    // A failing query counts as no printing, so no exception escapes into the code that asks
    // whether to offer the command.
    try {
      return api::pdfCanPrint();
    } catch (...) {
      return false;
    }
  };
  s.ocrAvailable = [] { return OcrService::available(); };
  s.certificateAvailable = [] { return CertificateSigning::instance().available(); };
  s.certificateSign = [](const QByteArray& pdf, const CertificateChoice& choice) {
    return CertificateSigning::instance().sign(pdf, choice.certificate, choice.reason, choice.location);
  };
  s.inspectLock = [](const QByteArray& bytes) { return api::pdfInspectLock(bytes); };
  // Asked at each call, so a changed permission counts without building the services again.
  s.maySendForSigning = [] { return KestrowAuth::instance().can(Permission::sendForSigning); };
  s.addRecent = [](const RecentFile& file) { RecentFiles::add(file); };
  // Read at each call, not once when the services are built.
  s.now = [] { return QDateTime::currentDateTime(); };
  s.findFont = [](const QString& family, const QString& baseFont, bool bold, bool italic) {
    return FontService::instance().find(family, baseFont, bold, italic);
  };
  return s;
}

}  // namespace folvane::app
