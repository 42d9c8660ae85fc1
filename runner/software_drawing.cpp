#include "software_drawing.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace folvane::runner {
namespace {

// The renderer OpenGL names on this display; empty when it has none.
QByteArray openGlRenderer() {
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return {};
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  QByteArray renderer(name ? name : "");
  context.doneCurrent();
  return renderer;
}

}  // namespace

bool isSoftwareRasterizer(const QByteArray& renderer) {
  // Mesa's rasterizers name themselves; hardware drivers may name the LLVM
  // they compile with ("AMD Radeon ... (radeonsi, LLVM 15.0.6, ...)"), so
  // the compiler's name alone says nothing.
  const QByteArray name = renderer.toLower();
  return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software rasterizer");
}

void drawInSoftwareWithoutGraphicsCard() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) return;
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) return;
  if (isSoftwareRasterizer(openGlRenderer())) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace folvane::runner
