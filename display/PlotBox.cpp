#include "display/PlotBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "display/PlotImages.h"

PlotBox::PlotBox(QWidget* parent) : QWidget(parent) {}

void PlotBox::SetImage(const QImage* image) {
  if (image_ == image) return;
  image_ = image;
  UpdateCover();
  update();
}

void PlotBox::UpdateCover() {
  const bool covered =
      image_ && PlotRect.intersected(image_->rect()).contains(rect()) && !image_->hasAlphaChannel();
  setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void PlotBox::resizeEvent(QResizeEvent* event) {
  UpdateCover();
  QWidget::resizeEvent(event);
}

void PlotBox::paintEvent(QPaintEvent*) {
  if (!image_) return;
  QPainter painter(this);
  PaintPlotRect(painter, *image_);
}

void PlotBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit Clicked();
  QWidget::mousePressEvent(event);
}
