// Draws a plug-in's output over the chosen background into the window:
// premultiplied, out = src + (1 - a) * bg. Owns one program, one empty vertex
// array and the picture texture, all made in Create and freed in Release with
// the window's context current; leaves the default GL state behind.
#pragma once

#include "tools/view/ViewLayout.h"
#include "tools/view/ViewPicture.h"
#include "tools/view/ViewState.h"

#include <string>

namespace tools::view {

class ViewCompositor {
  public:
    ViewCompositor() = default;
    // Makes no GL call: Release must have run while the context was current.
    ~ViewCompositor() = default;
    ViewCompositor(const ViewCompositor&) = delete;
    ViewCompositor& operator=(const ViewCompositor&) = delete;

    // Builds the program and, when a picture is given, its texture.
    bool Create(const Picture* picture, std::string* error);
    // Frees every name; harmless when already released.
    void Release();

    // Draws the source texture (a host framebuffer's colour, the size of rect)
    // into rect of the bound framebuffer. A picture background without a
    // picture draws black.
    void Draw(const common::Rect& rect, unsigned int sourceTexture, common::Background background) const;

  private:
    unsigned int program = 0;
    unsigned int vertexArray = 0;
    unsigned int pictureTexture = 0;
    common::Size pictureSize;
    int modeLocation = -1;
    int coverLocation = -1;
    int originLocation = -1;
};

} // namespace tools::view
