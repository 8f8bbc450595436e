#pragma once
// InstAttrBuffer: where the renderer gathers the instance attribute values of
// one technique, one float list per instance attribute, before they go into the
// technique's instance buffers (instanced drawing) or into constant vertex
// attributes (one instance at a time). Its lists only grow; it lives for one
// Render.

#include "lib/gl/gl.h"
#include "lib/renderer/model/technique/itechnique.h"

#include <vector>

namespace GL {

// A constant vertex attribute of num floats (1 to 4; assertion) at index.
void VertexAttrib(GLuint index, int num, const float* values);

}  // namespace GL

class InstAttrBuffer {
 public:
  // Sizes the lists for numInstances instances of the technique's instance
  // attributes and puts every write cursor at the start of its list. Lists
  // beyond the technique's count are kept, but neither uploaded nor applied.
  void Reset(const ITechnique* technique, int numInstances);
  // Moves every write cursor on by one instance.
  void Next();
  // Uploads list i into buffer names[i] (GL_DYNAMIC_DRAW), for every attribute
  // of the last Reset; leaves the last name bound to GL_ARRAY_BUFFER.
  void Upload(const std::vector<GLuint>& names) const;
  // Sets the values at the write cursors as constant vertex attributes.
  void SetConstant() const;

  // The write cursors, in the technique's instance attribute order.
  const std::vector<float*>& GetDstBufs() const { return m_dstBufs; }

 private:
  std::vector<std::vector<float>> m_bufs;
  std::vector<float*> m_dstBufs;
  std::vector<VertexAttr> m_attrs;
};
