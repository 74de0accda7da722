// Registered sources. Only the two marker sources go through InjectPrelude,
// exactly as the GPU resources build their programs.
#include "ShaderList.h"

#include "shaders/Composite.h"
#include "shaders/Prelude.h"
#include "shaders/Simulation.h"
#include "shaders/Sprite.h"

namespace shadertest {

std::vector<ShaderFile> ShaderFiles() {
    return {
        {"quad.vert", shaders::QuadVertexSource},
        {"simulation.frag", shaders::InjectPrelude(shaders::SimulationFragmentSource)},
        {"sprite.vert", shaders::InjectPrelude(shaders::SpriteVertexSource)},
        {"sprite.frag", shaders::SpriteFragmentSource},
        {"composite.frag", shaders::CompositeFragmentSource},
    };
}

} // namespace shadertest
