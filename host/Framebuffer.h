// The host's output framebuffer: one colour texture (RGBA8, RGBA16F or RGBA32F)
// in a framebuffer object, handed to plug-ins as HostFBO, with pixel readback.
// Owns both names between Create and Release; needs the creating context current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class PixelFormat { RGBA8, RGBA16F, RGBA32F };

class Framebuffer {
  public:
    Framebuffer() = default;
    // Makes no GL call: Release must have run while the context was current.
    ~Framebuffer() = default;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Allocates the texture and framebuffer. Bindings are left as they were.
    bool Create(int width, int height, PixelFormat format, std::string* error);
    // Frees both names; harmless when already released.
    void Release();

    // Binds as GL_FRAMEBUFFER (read and draw, as hosts do) and sets the
    // viewport to the whole target.
    void Bind() const;
    // Clears the colour without touching the clear-colour state or bindings.
    void Clear(float r, float g, float b, float a) const;

    // RGBA rows from the bottom row up; 4 values per pixel.
    std::vector<float> ReadFloat() const;
    std::vector<std::uint8_t> ReadBytes() const;

    unsigned int Name() const { return fbo; }
    unsigned int Texture() const { return texture; }
    int Width() const { return width; }
    int Height() const { return height; }

  private:
    void Read(unsigned int type, void* pixels) const;

    unsigned int fbo = 0;
    unsigned int texture = 0;
    int width = 0;
    int height = 0;
};

} // namespace host
