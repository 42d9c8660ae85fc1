// The side-by-side view's state: zoom, the "only changed pages" filter, the
// position among the changed rows, and the rows' sizes, all known before any
// row is built so the list only builds the rows in view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "core/compare/pdf_comparison.h"

namespace folvane::app {

class ComparisonPagesState : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::PdfComparison* comparison READ comparison WRITE setComparison NOTIFY layoutChanged)
  Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
  Q_PROPERTY(double zoom READ zoom NOTIFY layoutChanged)
  Q_PROPERTY(bool onlyChanged READ onlyChanged WRITE setOnlyChanged NOTIFY layoutChanged)
  Q_PROPERTY(int current READ current NOTIFY currentChanged)
  Q_PROPERTY(int changedCount READ changedCount NOTIFY layoutChanged)
  Q_PROPERTY(QString positionText READ positionText NOTIFY currentChanged)
  Q_PROPERTY(QString zoomText READ zoomText NOTIFY layoutChanged)
  Q_PROPERTY(bool canZoomIn READ canZoomIn NOTIFY layoutChanged)
  Q_PROPERTY(bool canZoomOut READ canZoomOut NOTIFY layoutChanged)
  Q_PROPERTY(double pageWidth READ pageWidth NOTIFY layoutChanged)
  Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
  Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)
  // One entry per shown row: oldPage and newPage (-1 when missing), the
  // row's height and top offset, and the page boxes' height.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY layoutChanged)

 public:
  static constexpr double kMinZoom = 0.5, kMaxZoom = 3, kZoomStep = 0.25;
  static constexpr double kMinPageWidth = 260, kSideMargins = 56, kLabelSpace = 48;

  explicit ComparisonPagesState(QObject* parent = nullptr);

  PdfComparison* comparison() const { return comparison_; }
  void setComparison(PdfComparison* comparison);
  double availableWidth() const { return availableWidth_; }
  void setAvailableWidth(double width);
  double zoom() const { return zoom_; }
  bool onlyChanged() const { return onlyChanged_; }
  void setOnlyChanged(bool onlyChanged);
  int current() const { return current_; }
  int changedCount() const;
  QString positionText() const;
  QString zoomText() const;
  bool canZoomIn() const { return zoom_ < kMaxZoom; }
  bool canZoomOut() const { return zoom_ > kMinZoom; }
  double pageWidth() const;
  double contentWidth() const;
  double contentHeight() const;
  QVariantList rows() const;

  Q_INVOKABLE void zoomIn();
  Q_INVOKABLE void zoomOut();
  Q_INVOKABLE void resetZoom();
  // The pair at index i of the comparison's pairs is changed: a side missing
  // or a side with marks.
  bool changed(const ComparePagePair& pair) const;
  // Moves to the next (+1) or previous (-1) changed row from the scroll
  // offset `scrollY`, wrapping at both ends; answers the row's offset
  // clamped to [0, maxScroll], or -1 when there is no changed row.
  Q_INVOKABLE double navigate(int direction, double scrollY, double maxScroll);

 signals:
  void layoutChanged();
  void currentChanged();

 private:
  struct Row {
    ComparePagePair pair;
    double height = 0, offset = 0, pageHeight = 0;
  };
  QList<Row> buildRows() const;
  double sideHeight(const PdfDocument* doc, std::optional<int> page, double width) const;
  void setCurrent(int current);

  QPointer<PdfComparison> comparison_;
  double availableWidth_ = 0;
  double zoom_ = 1;
  bool onlyChanged_ = false;
  int current_ = -1;
};

}  // namespace folvane::app
