/*
 * Registers the application library's general types with QML and holds shared(), the helper for
 * singletons that C++ keeps. Each struct is only a carrier: Q_GADGET makes moc read it,
 * QML_FOREIGN names the real class and the macro after it gives the QML name. Singletons come in
 * two kinds: process-wide services passed through shared(), and PageShadows, which is made anew
 * for each engine and owned by it.
 */
#pragma once
// The C++ types of the application's library as QML sees them in `Folvane`.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "core/files/file_chooser.h"
#include "core/files/folder_entries.h"
#include "core/shapes/dashed_border_item.h"
#include "core/print/print_dialog_service.h"
#include "core/shapes/painted_path_item.h"
#include "core/shapes/pdf_mark_item.h"
#include "core/settings/set_aside_notices.h"
#include "core/shell/app_icon_settings.h"
#include "core/shell/app_startup.h"
#include "core/shell/notice_queue.h"
#include "core/shell/open_flow_controller.h"
#include "core/shell/opened_document.h"
#include "core/shell/recent_list_model.h"
#include "core/shortcuts/enter_presses_button.h"
#include "core/shortcuts/shortcut_guard.h"
#include "core/signing/certificate_sign_dialog.h"
#include "core/theme/page_shadow_image.h"
#include "core/theme/surfaces.h"
#include "core/theme/theme.h"

namespace folvane::app::qml {

// A process-wide service handed to every engine; C++ keeps it.
template <typename T>
T* shared(T& service) {
  // An engine takes ownership of what a singleton's create() returns and deletes it on shutdown.
  // With two engines in one process, the first to go would take the service away from the other,
  // so ownership is set before the pointer is handed over. Setting it again for a later engine
  // changes nothing.
  QJSEngine::setObjectOwnership(&service, QJSEngine::CppOwnership);
  return &service;
}

struct AppStartupType {
  Q_GADGET
  QML_FOREIGN(folvane::app::AppStartup)
  QML_NAMED_ELEMENT(AppStartup)
};

struct OpenFlowControllerType {
  Q_GADGET
  QML_FOREIGN(folvane::app::OpenFlowController)
  QML_NAMED_ELEMENT(OpenFlowController)
};

struct OpenedDocumentType {
  Q_GADGET
  QML_FOREIGN(folvane::app::OpenedDocument)
  QML_NAMED_ELEMENT(OpenedDocument)
  QML_UNCREATABLE("Documenten komen uit de open-flow.")
};

// The names differ: RecentListModel in C++ is RecentFilesModel in QML.
struct RecentFilesModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::RecentListModel)
  QML_NAMED_ELEMENT(RecentFilesModel)
};

struct NoticeQueueType {
  Q_GADGET
  QML_FOREIGN(folvane::app::NoticeQueue)
  QML_NAMED_ELEMENT(NoticeQueue)
};

struct PdfMarkType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PdfMarkItem)
  QML_NAMED_ELEMENT(PdfMark)
};

struct DashedBorderType {
  Q_GADGET
  QML_FOREIGN(folvane::app::DashedBorderItem)
  QML_NAMED_ELEMENT(DashedBorder)
};

struct PaintedPathType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PaintedPathItem)
  QML_NAMED_ELEMENT(PaintedPath)
};

// A value type, not an object: QML copies it on assignment and there is no ownership to settle.
// Names of value types must start with a lower-case letter.
struct SurfacesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::Surfaces)
  QML_VALUE_TYPE(surfaces)
};

struct ThemeType {
  Q_GADGET
  QML_FOREIGN(folvane::app::Theme)
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
 public:
  // Q_GADGET leaves the access private, so the `public:` above is what lets the registration code
  // reach create().
  static Theme* create(QQmlEngine*, QJSEngine*) { return shared(Theme::instance()); }
};

// Each engine gets its own; making it adds the shadow pictures' provider.
struct PageShadowsType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PageShadows)
  QML_NAMED_ELEMENT(PageShadows)
  QML_SINGLETON
 public:
  static PageShadows* create(QQmlEngine* engine, QJSEngine*) {
    // QML makes a singleton on first use, so the provider is on the engine before any property of
    // PageShadows can be read to load a picture.
    PageShadowImages::installOn(engine);
    // No C++ ownership is set here: the engine owns this object and deletes it with itself.
    return new PageShadows;
  }
};

struct AppIconSettingsType {
  Q_GADGET
  QML_FOREIGN(folvane::app::AppIconSettings)
  QML_NAMED_ELEMENT(AppIconSettings)
  QML_SINGLETON
 public:
  static AppIconSettings* create(QQmlEngine*, QJSEngine*) { return shared(AppIconSettings::instance()); }
};

struct ShortcutGuardType {
  Q_GADGET
  QML_FOREIGN(folvane::app::ShortcutGuard)
  QML_NAMED_ELEMENT(ShortcutGuard)
  QML_SINGLETON
 public:
  static ShortcutGuard* create(QQmlEngine*, QJSEngine*) { return shared(ShortcutGuard::instance()); }
};

struct EnterPressesButtonType {
  Q_GADGET
  QML_FOREIGN(folvane::app::EnterPressesButton)
  QML_NAMED_ELEMENT(EnterPressesButton)
};

struct FileChooserFilesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::FileChooserFiles)
  QML_NAMED_ELEMENT(FileChooserFiles)
  QML_SINGLETON
 public:
  static FileChooserFiles* create(QQmlEngine*, QJSEngine*) { return shared(FileChooserFiles::instance()); }
};

struct SetAsideNoticesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SetAsideNotices)
  QML_NAMED_ELEMENT(SetAsideNotices)
  QML_SINGLETON
 public:
  static SetAsideNotices* create(QQmlEngine*, QJSEngine*) { return shared(SetAsideNotices::instance()); }
};

struct FolderEntriesType {
  Q_GADGET
  QML_FOREIGN(folvane::app::FolderEntries)
  QML_NAMED_ELEMENT(FolderEntries)
};

struct PrintDialogServiceType {
  Q_GADGET
  QML_FOREIGN(folvane::app::PrintDialogService)
  QML_NAMED_ELEMENT(PrintDialogService)
  QML_SINGLETON
 public:
  static PrintDialogService* create(QQmlEngine*, QJSEngine*) { return shared(PrintDialogService::instance()); }
};

// The C++ class is CertificateSignDialog; only the QML name ends in Model.
struct CertificateSignDialogModelType {
  Q_GADGET
  QML_FOREIGN(folvane::app::CertificateSignDialog)
  QML_NAMED_ELEMENT(CertificateSignDialogModel)
};

namespace AppIconVariantType {
// Lets moc read this namespace, as Q_GADGET does for a struct; the enums of AppIconVariantNs are
// then reached in QML through AppIconVariant.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(folvane::app::AppIconVariantNs)
QML_NAMED_ELEMENT(AppIconVariant)
}  // namespace AppIconVariantType

}  // namespace folvane::app::qml
