/*
 * Turns DDS and KTX containers into a GL texture and gives its byte size. LoadDds guards the whole
 * run. Inside it the file names are worked out, LoadParts reads a container for each,
 * CheckTextures compares them with the description and with the first one, Assemble joins several
 * into one, and UploadStep passes the result to UploadTexture. Failure takes two forms: a misfit
 * found before the upload prints its line and returns 0, while FailTextureFile throws and LoadDds
 * turns that into a line and 0. The texture must be bound to target before the call.
 */
#include "lib/renderer/tex_dds.h"

#include "lib/core/assert.h"
#include "lib/renderer/tex_budget.h"
#include "lib/renderer/tex_error.h"
#include "lib/renderer/tex_names.h"
#include "lib/renderer/tex_state.h"
#include "lib/renderer/tex_upload.h"

#include <iostream>
#include <vector>

namespace tex_load {

namespace {

using tex_container::Container;
using tex_container::Kind;

GLenum KindTarget(Kind kind) {
  switch (kind) {
    case Kind::TWOD:
      return GL_TEXTURE_2D;
    case Kind::CUBE_MAP:
      return GL_TEXTURE_CUBE_MAP;
    case Kind::TWOD_ARRAY:
      return GL_TEXTURE_2D_ARRAY;
  }
  // The switch returns for the three kinds, so this is reached with a value outside the enum only.
  // The 0 equals no texture target, so the comparison in UploadTexture would refuse it.
  VANDRELLE_ASSERT(false);
  return 0;
}

// A container whose levels have more texels than the operation has left cannot
// be used.
Container LoadContainer(const std::string& name) {
  std::string error;
  Container container = tex_container::Load(name, &error);
  // The empty container is passed on after its reason is printed, so callers must test Empty()
  // themselves.
  if (container.Empty()) {
    std::cout << name << ": " << error << "\n";
  } else {
    TakeImageTexels(name, container.GetWidth(), container.GetHeight(), container.GetLevels());
  }
  return container;
}

// Gives the first file a second line of output after the reason from LoadContainer. Later files go
// without it, and CheckTextures refuses them when they are empty.
bool LoadFirst(const std::string& name, Container* container) {
  *container = LoadContainer(name);
  if (!container->Empty()) return true;
  std::cout << "error loading dds file: " << name << "\n";
  return false;
}

// One cube map or 2D array of the 2D containers, which CheckTextures has found alike.
Container Assemble(Kind kind, const std::vector<Container>& parts) {
  const Container& first = parts[0];
  const int layers = kind == Kind::TWOD_ARRAY ? static_cast<int>(parts.size()) : 1;
  Container whole(kind, first.GetFormat(), first.GetWidth(), first.GetHeight(), layers, first.GetLevels());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Part i becomes layer i of an array or face i of a cube map, and the other index stays 0. The
    // cube file "_3" is part 2 and lands on face 2, which is positive Y.
    const int layer = kind == Kind::TWOD_ARRAY ? static_cast<int>(i) : 0;
    const int face = kind == Kind::CUBE_MAP ? static_cast<int>(i) : 0;
    for (int level = 0; level < whole.GetLevels(); ++level) {
      // The length comes from the part but the room from whole, which has the shape of the first
      // part. A part of another size would write past its image, so CheckTextures has to run
      // before Assemble.
      std::copy(parts[i].Data(0, 0, level), parts[i].Data(0, 0, level) + parts[i].ImageSize(level),
                whole.Data(layer, face, level));
    }
  }
  return whole;
}

std::int64_t UploadStep(const Container& container, GLenum target, bool scaleDown, bool redGreen,
                        const std::string& name, int* width, int* height, int* bytesPerPixel) {
  // An empty container stands for "nothing dropped", and upload then refers to the original. With
  // scaleDown a 1024 by 1024 container of 11 levels goes up as 512 by 512 with 10 levels, and 512
  // is the size reported.
  const Container dropped = scaleDown && container.GetLevels() > 1 ? container.DropLevels(1) : Container();
  const Container& upload = dropped.Empty() ? container : dropped;
  // The outputs are set after the upload, so they keep their old values when UploadTexture throws.
  const std::int64_t size = UploadTexture(upload, target, redGreen, name);
  *width = upload.GetWidth();
  *height = upload.GetHeight();
  *bytesPerPixel = upload.GetFormat().channels;
  return size;
}

std::int64_t LoadParts(Kind kind, const std::vector<std::string>& names, GLenum target, bool scaleDown, bool redGreen,
                       bool compress, bool mipmaps, int* width, int* height, int* bytesPerPixel) {
  // parts[i] belongs to names[i]; CheckTextures uses the shared index to name the file that does
  // not fit.
  std::vector<Container> parts(names.size());
  if (!LoadFirst(names[0], &parts[0])) return 0;
  // One unreadable file does not stop the loop, so the reasons of the other bad files are printed
  // too.
  for (std::size_t i = 1; i < names.size(); ++i) parts[i] = LoadContainer(names[i]);
  if (!CheckTextures(static_cast<int>(parts.size()), names.data(), parts.data(), compress, mipmaps)) return 0;
  // The parts are known to be of one size here, so testing the first covers the six faces.
  if (kind == Kind::CUBE_MAP && parts[0].GetWidth() != parts[0].GetHeight()) {
    std::cout << names[0] << ": cube faces must be square\n";
    return 0;
  }
  // A 2D container is moved instead of copied, so parts[0] must not be read after this line.
  const Container whole = kind == Kind::TWOD ? std::move(parts[0]) : Assemble(kind, parts);
  return UploadStep(whole, target, scaleDown, redGreen, names[0], width, height, bytesPerPixel);
}

std::int64_t LoadDdsUnguarded(const FileSystem* fs, engine::TexType type, const std::string& fileName, GLenum target,
                              bool scaleDown, bool redGreen, bool compress, bool mipmaps, int* width, int* height,
                              int* bytesPerPixel) {
  if (type == engine::TexType::TWOD) {
    return LoadParts(Kind::TWOD, {ResolveName(fs, fileName, true)}, target, scaleDown, redGreen, compress, mipmaps,
                     width, height, bytesPerPixel);
  }
  const bool cube = type == engine::TexType::CUBE_MAP;
  VANDRELLE_ASSERT(cube || type == engine::TexType::TWOD_ARRAY);
  std::string resolved, base, ext;
  // Resolving the first file of the set gives the base and extension from which the other names
  // are built.
  if (!ResolveWithSuffix(fs, fileName, cube ? "_1" : "_0", &resolved, &base, &ext)) {
    std::cout << "error loading dds file: " << fileName << "\n";
    return 0;
  }
  std::vector<std::string> names;
  if (cube) {
    // The six names are made without looking for the files; a missing one comes back from
    // LoadContainer as empty. An array has no fixed count, so its files are listed instead.
    for (int i = 1; i <= 6; ++i) names.push_back(base + "_" + std::to_string(i) + ext);
  } else {
    names = ListNumberedFiles(base, ext);
    if (names.empty()) {
      std::cout << "error loading dds file: " << resolved << "\n";
      return 0;
    }
  }
  return LoadParts(cube ? Kind::CUBE_MAP : Kind::TWOD_ARRAY, names, target, scaleDown, redGreen, compress, mipmaps,
                   width, height, bytesPerPixel);
}

}  // namespace

// Content that does not fit, a name that does not resolve and memory that runs
// out print their line and give 0.
std::int64_t LoadDds(const FileSystem* fs, engine::TexType type, const std::string& fileName, GLenum target,
                     bool scaleDown, bool redGreen, bool compress, bool mipmaps, int* width, int* height,
                     int* bytesPerPixel) {
  std::int64_t size = 0;
  // An empty failure means that nothing was thrown, not that a texture was loaded. After a misfit
  // size is still 0 and its line is already out, so 0 is returned without a second one.
  const std::string failure = FailureOf(fileName, [&] {
    size = LoadDdsUnguarded(fs, type, fileName, target, scaleDown, redGreen, compress, mipmaps, width, height,
                            bytesPerPixel);
  });
  if (failure.empty()) return size;
  std::cout << "texture load error: " << failure << "\n";
  return 0;
}

// Container 0 is held against the description and the rest against container 0, which makes them
// all alike. The test for an empty container comes first, since the format and size of one mean
// nothing.
bool CheckTextures(int count, const std::string* fileNames, const Container* textures, bool compress, bool mipmaps) {
  VANDRELLE_ASSERT(count > 0);
  const Container& first = textures[0];
  const auto fail = [&](int i, const std::string& reason) {
    std::cout << fileNames[i] << ": " << reason << "\n";
    return false;
  };
  if (first.Empty()) return fail(0, "error loading file");
  if (compress != first.GetFormat().compressed) return fail(0, "compression flag mismatch");
  // The test works both ways: a single level fails when a chain is wanted, and 10 levels fail when
  // none is.
  if (mipmaps != (first.GetLevels() > 1)) return fail(0, "mipmap level count mismatch");
  for (int i = 1; i < count; ++i) {
    const Container& t = textures[i];
    if (t.Empty()) return fail(i, "error loading file");
    if (t.GetFormat() != first.GetFormat()) return fail(i, "format different from " + fileNames[0]);
    if (t.GetLevels() != first.GetLevels()) return fail(i, "number of mipmap levels different from " + fileNames[0]);
    if (t.GetWidth() != first.GetWidth() || t.GetHeight() != first.GetHeight() || t.GetDepth() != first.GetDepth()) {
      return fail(i, "size different from " + fileNames[0]);
    }
  }
  return true;
}

std::int64_t UploadTexture(const Container& texture, GLenum target, bool redGreen, const std::string& fileName) {
  VANDRELLE_ASSERT(!texture.Empty());
  const tex_container::Format& format = texture.GetFormat();
  const bool rgtc2 = format.internalFormat == GL_COMPRESSED_RG_RGTC2;
  // These checks come before the first texture parameter is set, so a container refused here
  // leaves the bound texture as it was.
  if (redGreen && !rgtc2) FailTextureFile(fileName, "a red-green texture needs a BC5 (RGTC2) container");
  if (!redGreen && rgtc2) FailTextureFile(fileName, "a BC5 (RGTC2) container needs a red-green description");
  if (KindTarget(texture.GetKind()) != target) FailTextureFile(fileName, "the container does not fit the target");
  CheckTextureExtent(fileName, texture.GetWidth(), texture.GetHeight(), target);
  if (texture.GetKind() == Kind::TWOD_ARRAY) CheckArrayLayers(fileName, texture.GetLayers());

  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL takes the index of the last level, and a chain may stop early: 256 by 256 with 5 levels
  // ends at 16 by 16 and gives 4. Without this GL would expect the levels down to 1 by 1 and treat
  // the texture as incomplete for mipmapped filtering.
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, texture.GetLevels() - 1);
  // Uncompressed texels have four bytes here, so tightly packed rows meet this alignment at any
  // width.
  UnpackAlignmentScope unpack(4);
  for (int level = 0; level < texture.GetLevels(); ++level) {
    const int w = texture.LevelWidth(level), h = texture.LevelHeight(level);
    const auto bytes = static_cast<GLsizei>(texture.ImageSize(level));
    if (texture.GetKind() == Kind::TWOD_ARRAY) {
      // Null data reserves the level for the whole array, and the loop below fills it layer by
      // layer. One call could not do both, because the container keeps the levels of a layer
      // together, not the layers of a level.
      glTexImage3D(target, level, format.internalFormat, w, h, texture.GetLayers(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      for (int layer = 0; layer < texture.GetLayers(); ++layer) {
        const unsigned char* data = texture.Data(layer, 0, level);
        if (format.compressed) {
          glCompressedTexSubImage3D(target, level, 0, 0, layer, w, h, 1, format.internalFormat, bytes, data);
        } else {
          glTexSubImage3D(target, level, 0, 0, layer, w, h, 1, format.externalFormat, format.type, data);
        }
      }
      continue;
    }
    for (int face = 0; face < texture.GetFaces(); ++face) {
      // The six face targets are consecutive values in GL, so adding the face index is enough. A
      // 2D container has one face and uses target itself.
      const GLenum faceTarget = texture.GetKind() == Kind::CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : target;
      const unsigned char* data = texture.Data(0, face, level);
      if (format.compressed) {
        glCompressedTexImage2D(faceTarget, level, format.internalFormat, w, h, 0, bytes, data);
      } else {
        glTexImage2D(faceTarget, level, format.internalFormat, w, h, 0, format.externalFormat, format.type, data);
      }
    }
  }
  std::int64_t size = texture.ImageSize(0) * texture.GetLayers() * texture.GetFaces();
  // Each level has about a quarter of the bytes of the one above, and 1 + 1/4 + 1/16 + ... tends
  // to 4/3. A 256 by 256 BC1 texture has 32768 bytes in level 0 and counts as 43690.
  if (texture.GetLevels() > 1) size = (4 * size) / 3;
  return size;
}

}  // namespace tex_load
