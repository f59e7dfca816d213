#include "engine/render/InstanceBuffers.h"

#include "engine/render/Gl.h"

namespace engine {

InstanceBuffers::InstanceBuffers() {
    glGenBuffers(1, &m_Camera);
    glGenBuffers(1, &m_Pass);
    // Mesa compiles a program's vertex code for the layout of the vertex arrays it is drawn from,
    // and a vertex array whose attributes were re-pointed more than four times gets a layout of
    // its own: pointing the instance attributes at each batch's instances made every program
    // compile twice (35-50 ms each without a shader cache), in whichever frame a mesh passed its
    // fifth batch. With a base instance the attributes are pointed once, when a vertex array is
    // made, and every array has the same layout.
    m_BaseInstance = glDrawElementsInstancedBaseInstance != nullptr && (GLEW_VERSION_4_2 || GLEW_ARB_base_instance);
}

InstanceBuffers::~InstanceBuffers() {
    const GLuint buffers[] = {m_Camera, m_Pass};
    glDeleteBuffers(2, buffers);
}

void InstanceBuffers::Upload(std::uint32_t buffer, const std::vector<DrawInstance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(DrawInstance)), instances.data(), GL_STREAM_DRAW);
}

}  // namespace engine
