/*
 * Collects instance attribute values in CPU lists and hands them to OpenGL. Reset comes first; the
 * caller then writes through the cursors and calls Next between instances. Upload sends whole
 * lists wherever the cursors stand, while SetConstant reads at the cursors and so must run before
 * Next leaves that instance.
 */
#include "lib/renderer/model/instattrbuffer.h"

#include "lib/core/assert.h"

namespace GL {

void VertexAttrib(GLuint index, int num, const float* values) {
  VANDRELLE_ASSERT(num >= 1 && num <= 4);
  switch (num) {
    case 1:
      glVertexAttrib1fv(index, values);
      break;
    case 2:
      glVertexAttrib2fv(index, values);
      break;
    case 3:
      glVertexAttrib3fv(index, values);
      break;
    default:
      glVertexAttrib4fv(index, values);
      break;
  }
}

}  // namespace GL

void InstAttrBuffer::Reset(const ITechnique* technique, int numInstances) {
  const int k = technique->GetNumInstAttrs();
  if (static_cast<int>(m_bufs.size()) < k) m_bufs.resize(static_cast<std::size_t>(k));
  m_dstBufs.resize(static_cast<std::size_t>(k));
  m_attrs.resize(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    const VertexAttr a = technique->GetInstAttr(i);
    // Resizing may move a list, so its cursor is taken afterwards. With size 4, arrSize 3 and 10
    // instances the list holds 120 floats.
    m_bufs[i].resize(static_cast<std::size_t>(a.size) * a.arrSize * numInstances);
    m_dstBufs[i] = m_bufs[i].data();
    m_attrs[i] = a;
  }
}

void InstAttrBuffer::Next() {
  for (std::size_t i = 0; i < m_attrs.size(); ++i) m_dstBufs[i] += m_attrs[i].size * m_attrs[i].arrSize;
}

void InstAttrBuffer::Upload(const std::vector<GLuint>& names) const {
  for (std::size_t i = 0; i < m_attrs.size(); ++i) {
    glBindBuffer(GL_ARRAY_BUFFER, names[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_bufs[i].size() * sizeof(float)), m_bufs[i].data(),
                 GL_DYNAMIC_DRAW);
  }
}

void InstAttrBuffer::SetConstant() const {
  for (std::size_t i = 0; i < m_attrs.size(); ++i) {
    const VertexAttr& a = m_attrs[i];
    // An array takes consecutive locations: size 4, arrSize 3 at location 5 sets 5, 6 and 7 from
    // floats 0, 4 and 8.
    for (int j = 0; j < a.arrSize; ++j) {
      GL::VertexAttrib(static_cast<GLuint>(a.location + j), a.size, m_dstBufs[i] + a.size * j);
    }
  }
}
