// The state behind one page's text layer: waits until the page has stayed
// on screen for 250 ms before it asks the session for the page's text
// blocks, offers a hotspot per block that is neither being edited nor
// replaced by a text box, the pending boxes of committed edits, and the
// inline editor of the block being edited with its font lookup and its
// chip. A finished edit goes to the commit callback once, even when asked
// twice.
#pragma once

#include <QFuture>
#include <QHash>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/async/async_task.h"
#include "core/edit_session/edit_session.h"
#include "core/fonts/font_service.h"
#include "core/text_editing/text_layer_rules.h"



namespace folvane::app {

class ViewerFlows;

class TextLayerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY inputsChanged)
  Q_PROPERTY(int page READ page WRITE setPage NOTIFY inputsChanged)
  Q_PROPERTY(double renderedWidth READ renderedWidth WRITE setRenderedWidth NOTIFY inputsChanged)
  Q_PROPERTY(double renderedHeight READ renderedHeight WRITE setRenderedHeight NOTIFY inputsChanged)
  Q_PROPERTY(double pageWidthPt READ pageWidthPt WRITE setPageWidthPt NOTIFY inputsChanged)
  Q_PROPERTY(bool doubleTap READ doubleTap WRITE setDoubleTap NOTIFY inputsChanged)
  Q_PROPERTY(QQuickItem* context READ context WRITE setContext NOTIFY inputsChanged)
  // The viewer's flows: set, a finished edit commits through them.
  // (A ViewerFlows; QML knows it only as an object.)
  Q_PROPERTY(QObject* flows READ flowsObject WRITE setFlowsObject NOTIFY inputsChanged)
  Q_PROPERTY(bool settled READ settled NOTIFY changed)
  Q_PROPERTY(QVariantList hotspots READ hotspots NOTIFY changed)
  Q_PROPERTY(QVariantList pendingBoxes READ pendingBoxes NOTIFY changed)
  Q_PROPERTY(QVariantMap editor READ editor NOTIFY changed)
  Q_PROPERTY(bool editing READ editing NOTIFY changed)

 public:
  using Commit = std::function<QFuture<void>(int page, const PdfTextBlock& block, const QString& text)>;
  using Find = std::function<QFuture<std::optional<FoundFont>>(const QString& family, const QString& baseFont,
                                                               bool bold, bool italic)>;
  static constexpr int kSettleMs = 250;

  explicit TextLayerModel(QObject* parent = nullptr);
  ~TextLayerModel() override;

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  int page() const { return page_; }
  void setPage(int page);
  double renderedWidth() const { return size_.width(); }
  void setRenderedWidth(double width);
  double renderedHeight() const { return size_.height(); }
  void setRenderedHeight(double height);
  double pageWidthPt() const { return pageWidthPt_; }
  void setPageWidthPt(double points);
  bool doubleTap() const { return doubleTap_; }
  void setDoubleTap(bool doubleTap);
  QQuickItem* context() const { return context_; }
  void setContext(QQuickItem* context);
  // The viewer's commit; without one, the font service and the dialog over
  // `context` with floating notices through `notice`.
  void setCommit(Commit commit) { commit_ = std::move(commit); }
  ViewerFlows* flows() const;
  void setFlows(ViewerFlows* flows);
  QObject* flowsObject() const;
  void setFlowsObject(QObject* flows);
  void setFind(Find find) { find_ = std::move(find); }

  double scale() const;
  bool settled() const { return settled_; }
  const QList<PdfTextBlock>& blocks() const { return blocks_; }
  QVariantList hotspots() const;
  QVariantList pendingBoxes() const;
  QVariantMap editor() const;
  bool editing() const;
  bool disposed() const { return false; }

  // The tile left the screen: a page not settled yet never asks the core.
  Q_INVOKABLE void leave();
  // A block's hotspot was tapped (once or twice, by the tool), at `y`
  // pixels from the page's top when known.
  Q_INVOKABLE void startEdit(int block, double y = -1);
  // The editor finished: the text, or nothing (Esc).
  Q_INVOKABLE void finish(const QVariant& text);
  Q_INVOKABLE void reportTyping(const QString& text, int start, int end);
  // Ctrl+B, Ctrl+I, Ctrl+U in the editor: "bold", "italic" or "underline".
  Q_INVOKABLE void toggleStyle(const QString& which);

  // The finish as a future, for tests and the key handler.
  QFuture<void> finishEdit(std::optional<QString> text);

 signals:
  void inputsChanged();
  void changed();
  // A floating notice for 4 seconds.
  void notice(const QString& text);

 private:
  void arm();
  void becomeSettled();
  void fetchBlocks();
  void sessionChanged();
  void editorTargetChanged();
  Async<void> lookupFont(quint64 generation, PdfTextItem item);
  Async<void> lookupPlacement(quint64 generation, PdfTextBlock block);
  Async<void> finishTask(std::optional<QString> text);
  Async<void> toggleTask(QString which);
  std::optional<TextTarget> target() const;
  QString editorKey() const;
  // The editor's horizontal factor for the block drawn in `style`.
  double stretchFor(const PdfTextBlock& block, const text_layer::DrawStyle& style) const;

  QPointer<EditSession> session_;
  int page_ = -1;
  QSizeF size_;
  double pageWidthPt_ = 0;
  bool doubleTap_ = false;
  QPointer<QQuickItem> context_;
  QPointer<ViewerFlows> flows_;
  Commit commit_;
  Find find_;

  QTimer settleTimer_;
  bool settled_ = false;
  bool left_ = false;
  QList<PdfTextBlock> blocks_;
  quint64 blocksGeneration_ = 0;
  QList<int> hotspotBlocks_;  // block index per hotspot

  QString editorKey_;
  quint64 editorGeneration_ = 0;
  std::optional<FoundFont> found_;
  // Where the edited block's lines lie (baselines, distance, width); none
  // until the core answered, or when it cannot say (turned text).
  std::optional<PdfBlockPlacement> placement_;
  // What the editor's field holds; its block's text until typing starts.
  std::optional<QString> typed_;
  bool lookupFinished_ = false;
  bool busy_ = false;
  // The stretch each committed block's editor drew its face with (by page
  // and first object), so that its text is drawn so until the page shows it.
  QHash<QPair<int, quint32>, double> pendingStretch_;
};

}  // namespace folvane::app
