#pragma once
// Where the machine's only OpenGL is Mesa's software rasterizer (no graphics
// card, a virtual machine, a remote or virtual X display), Qt Quick's OpenGL
// drawing has every shader compiled on the processor before the window's
// first frame; on a busy machine that takes many seconds, and the window
// reads no events meanwhile, not even the user's close. There the window
// draws with Qt Quick's own software renderer, which compiles nothing.
// Machines with a graphics card keep OpenGL.
#include <QByteArray>

namespace folvane::runner {

// Whether an OpenGL renderer name (GL_RENDERER) is a software rasterizer.
bool isSoftwareRasterizer(const QByteArray& renderer);

// Chooses the software renderer for every Qt Quick window when OpenGL draws
// in software; nothing changes when the user chose a renderer through Qt's
// environment variables or when OpenGL is missing altogether. Call after the
// application object is made and before the first window.
void drawInSoftwareWithoutGraphicsCard();

}  // namespace folvane::runner
